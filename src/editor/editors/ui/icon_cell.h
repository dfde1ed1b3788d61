#pragma once

#include <QAbstractButton>

namespace corvane {

// One cell of the icons grid: the glyph at 22 over a one-line caption, in a rounded box that is
// filled and ringed while its icon is chosen and dimmed while it cannot be tapped.
class IconCell : public QAbstractButton {
  Q_OBJECT
 public:
  explicit IconCell(QString name, QWidget* parent = nullptr);

  const QString& name() const { return name_; }
  QSize sizeHint() const override { return {54, 54}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
};

} // namespace corvane
