/*
 * Runs an attempt again after a failure for as long as retryDelay grants a delay, waiting between
 * attempts through the policy's timer. withRetry does this for streams and retrying for single
 * results.
 */
#include "ai/providers/retry_loop.h"

#include "app/log/log.h"

#include <QTimer>

#include <QCoroTimer>

namespace corvane {

namespace {

// `attempt` counts from 0 and names the one that failed, so after the first failure the log says
// attempt 2.
void logRetry(const RetryPolicy& policy, std::chrono::milliseconds delay, int attempt) {
  Log::warn(QStringLiteral("[ai] provider was busy, retrying"),
            LogFields{DurationLogField(QStringLiteral("in"), delay), CountLogField(QStringLiteral("attempt"), attempt + 2),
                      CountLogField(QStringLiteral("of"), 3)} +
                policy.requestFields);
}

} // namespace

RetryTimer eventLoopTimer() {
  return [](std::chrono::milliseconds delay, std::shared_ptr<CancelToken> cancel) -> QCoro::Task<> {
    QTimer timer;
    timer.setSingleShot(true);
    QMetaObject::Connection stop;
    // Cancelling restarts the timer with zero delay, which ends the wait at once.
    if (cancel) stop = QObject::connect(cancel.get(), &CancelToken::cancelled, &timer, [&timer] { timer.start(0); });
    // A token cancelled before the connection was made may not signal again, so its state is
    // checked here as well.
    if (!cancel || !cancel->isCancelled()) timer.start(delay);
    else timer.start(0);
    co_await qCoro(timer).waitForTimeout();
    QObject::disconnect(stop);
    if (cancel && cancel->isCancelled())
      throw HttpClientException(HttpFailureKind::cancelled, QStringLiteral("The request was cancelled."));
  };
}

QCoro::AsyncGenerator<ReplyDelta> withRetry(RetryPolicy policy, std::function<QCoro::AsyncGenerator<ReplyDelta>()> attempt) {
  for (int number = 0;; ++number) {
    bool passedOn = false;
    std::exception_ptr failure;
    try {
      auto deltas = attempt();
      for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) {
        passedOn = true;
        co_yield *it;
      }
      co_return;
    } catch (...) {
      // The failure is carried out of the handler because C++ forbids co_await inside a catch
      // block, and the wait below needs it.
      failure = std::current_exception();
    }
    // Once a delta was passed on, a new attempt would repeat text the consumer already has, so the
    // failure is rethrown instead.
    const auto delay = passedOn ? std::nullopt : retryDelay(failure, number, policy.providerId, policy.jitter);
    if (!delay) std::rethrow_exception(failure);
    logRetry(policy, *delay, number);
    co_await policy.wait(*delay, policy.cancel);
  }
}

QCoro::Task<QString> retrying(RetryPolicy policy, std::function<QCoro::Task<QString>()> attempt) {
  for (int number = 0;; ++number) {
    std::exception_ptr failure;
    try {
      co_return co_await attempt();
    } catch (...) {
      failure = std::current_exception();
    }
    // Nothing reaches the caller before an attempt succeeds, so a retry here needs no such check.
    const auto delay = retryDelay(failure, number, policy.providerId, policy.jitter);
    if (!delay) std::rethrow_exception(failure);
    logRetry(policy, *delay, number);
    co_await policy.wait(*delay, policy.cancel);
  }
}

} // namespace corvane
