#pragma once

#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace corvane {

// An indeterminate progress circle: an arc that turns while the widget is shown.
class ProgressCircle : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressCircle(int diameter = 36, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {diameter_, diameter_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int diameter_;
  int angle_ = 0;
  QTimer timer_;
};

// A push button that, while busy, is disabled and shows a small progress circle in place of its
// text, keeping its size.
class BusyButton : public QPushButton {
  Q_OBJECT
 public:
  explicit BusyButton(const QString& text, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString text_;
  QIcon icon_;
  ProgressCircle* circle_;
  bool busy_ = false;
};

} // namespace corvane
