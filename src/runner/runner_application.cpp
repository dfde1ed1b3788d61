/*
 * Wraps event delivery in a catch-all, so an exception from a handler is reported, through the
 * engine if one is set and otherwise on stderr, and the event counts as not handled.
 */
#include "runner/runner_application.h"

#include <QMetaEnum>

#include <cstdio>

namespace corvane {

RunnerApplication::RunnerApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool RunnerApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The engine receives the address of this local, which is valid only for the duration of that
    // call.
    const auto error = std::current_exception();
    const QByteArray whileDoing = QByteArray("delivering event ") + QByteArray::number(int(event->type())) + " to " +
                                  (receiver ? receiver->metaObject()->className() : "nothing");
    if (engine_) {
      engine_->reportEventError(engine_->self, &error, whileDoing.constData());
    } else {
      std::fprintf(stderr, "corvane: uncaught exception while %s\n", whileDoing.constData());
    }
    return false;
  }
}

} // namespace corvane
