#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

namespace corvane {

// Turns SIGTERM and SIGINT (a log-out, a service manager, Ctrl+C in a terminal) into a close
// request of `window`, so the window's own exit sequence runs as if the user had closed it.
// The handler only writes one byte to a pipe; the event loop reads it and asks the window to
// close. One instance at a time; its destruction restores the previous handlers.
class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  explicit TerminationSignals(QWidget& window, QObject* parent = nullptr);
  ~TerminationSignals() override;

  // Whether the handlers are in place (false when the pipe could not be made).
  bool isInstalled() const { return notifier_ != nullptr; }

 private:
  void takeSignals();

  QPointer<QWidget> window_;
  QSocketNotifier* notifier_ = nullptr;
};

} // namespace corvane
