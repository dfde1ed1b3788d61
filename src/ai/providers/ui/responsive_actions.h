#pragma once

#include <QList>
#include <QWidget>

namespace corvane {

// The action buttons under a failure or a test result. From 420 px of width they wrap in rows
// aligned to the end, 8 apart and 4 between rows; narrower, they stand one under another at the
// full width, 4 apart, so no label is cut on a phone-sized window.
class ResponsiveActions : public QWidget {
  Q_OBJECT
 public:
  static constexpr int wideFrom = 420;

  explicit ResponsiveActions(const QString& objectName, QWidget* parent = nullptr);

  void addButton(QWidget* button);
  bool isWide() const { return wide_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool wide);

  QList<QWidget*> buttons_;
  bool wide_ = false;
};

} // namespace corvane
