#pragma once

#include <QAbstractButton>

namespace corvane {

// A full-width clickable row with a title and an optional subtitle, painted from the current
// palette so it follows theme changes.
class ListTile : public QAbstractButton {
  Q_OBJECT
 public:
  ListTile(QString title, QString subtitle, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  const QString& subtitle() const { return subtitle_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString subtitle_;
};

} // namespace corvane
