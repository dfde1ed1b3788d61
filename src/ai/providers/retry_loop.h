#pragma once

#include "ai/providers/reply_delta.h"
#include "ai/providers/retry_policy.h"
#include "app/log/log_fields.h"
#include "platform/cancel_token.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane {

// Waits the given time; a cancelled request ends the wait with the HTTP client's cancelled failure.
using RetryTimer = std::function<QCoro::Task<>(std::chrono::milliseconds, std::shared_ptr<CancelToken>)>;
RetryTimer eventLoopTimer();

struct RetryPolicy {
  QString providerId;
  JitterSource jitter = randomJitter();
  RetryTimer wait = eventLoopTimer();
  LogFields requestFields;
  std::shared_ptr<CancelToken> cancel;
};

// Runs the attempts of a streamed request. A failure before the attempt passed on any delta is
// tried again when `retryDelay` grants a delay; once a delta reached the caller it never is.
QCoro::AsyncGenerator<ReplyDelta> withRetry(RetryPolicy policy, std::function<QCoro::AsyncGenerator<ReplyDelta>()> attempt);

// The same for one awaited attempt.
QCoro::Task<QString> retrying(RetryPolicy policy, std::function<QCoro::Task<QString>()> attempt);

} // namespace corvane
