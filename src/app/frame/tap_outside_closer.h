#pragma once

#include <QObject>

class QDialog;

namespace corvane {

// Closes a panel shown without a modal barrier on a press anywhere outside it, as a tap on a
// dialog's barrier does. Presses in a modal dialog opened over the panel belong to that one.
class TapOutsideCloser : public QObject {
 public:
  explicit TapOutsideCloser(QDialog* dialog);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QDialog* dialog_;
};

} // namespace corvane
