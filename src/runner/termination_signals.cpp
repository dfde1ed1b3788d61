#include "runner/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane {

namespace {

// The two ends of the pipe from the handler to the event loop; -1 while nobody listens.
int gPipe[2] = {-1, -1};
struct sigaction gPreviousTerm;
struct sigaction gPreviousInt;

void onSignal(int) {
  // Only async-signal-safe calls here: one write, errno kept for the interrupted code.
  const int saved = errno;
  const char byte = 1;
  if (gPipe[1] >= 0) {
    // A full pipe already holds a request; nothing more to say.
    const ssize_t written = ::write(gPipe[1], &byte, 1);
    static_cast<void>(written);
  }
  errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QWidget& window, QObject* parent) : QObject(parent), window_(&window) {
  if (gPipe[0] >= 0) return;  // another instance listens already
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0) {
    gPipe[0] = gPipe[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::takeSignals);
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &gPreviousTerm);
  ::sigaction(SIGINT, &action, &gPreviousInt);
}

TerminationSignals::~TerminationSignals() {
  if (!notifier_) return;
  ::sigaction(SIGTERM, &gPreviousTerm, nullptr);
  ::sigaction(SIGINT, &gPreviousInt, nullptr);
  delete notifier_;
  ::close(gPipe[0]);
  ::close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

void TerminationSignals::takeSignals() {
  char bytes[64];
  while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
  }
  // Several signals before the loop came round ask once; a request while the exit sequence runs
  // is the window's to ignore.
  if (window_) window_->close();
}

} // namespace corvane
