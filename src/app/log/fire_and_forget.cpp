#include "app/log/fire_and_forget.h"

#include "app/log/error_kind.h"
#include "app/log/log.h"

namespace corvane {

namespace {

QCoro::Task<> awaitAndReport(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    const auto error = std::current_exception();
    Log::error(QStringLiteral("[uncaught] unhandled asynchronous error"), {}, error, describeError(error).stackTrace);
  }
}

} // namespace

void fireAndForget(QCoro::Task<> task) {
  // Dropping the wrapper's handle is safe: its frame lives until the coroutine finishes.
  auto running = awaitAndReport(std::move(task));
  Q_UNUSED(running);
}

} // namespace corvane
