#pragma once

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace corvane {

// Fades its child out (over 120 ms) while faded and back in when that clears; the child
// keeps its place in the layout.
class FadingSwitch : public QWidget {
  Q_OBJECT
 public:
  explicit FadingSwitch(QWidget* child, QWidget* parent = nullptr);
  void setFaded(bool faded);
  bool isFaded() const { return faded_; }

 private:
  QGraphicsOpacityEffect* effect_;
  QPropertyAnimation* animation_;
  bool faded_ = false;
};

} // namespace corvane
