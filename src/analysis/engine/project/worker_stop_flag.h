#pragma once

#include "platform/cancel_token.h"

#include <atomic>
#include <memory>

namespace corvane {

// A flag a worker may read while the token lives on the UI thread: set at once when the token is
// already cancelled, else when it is. No token gives a flag that is never set.
inline std::shared_ptr<std::atomic<bool>> workerStopFlag(const std::shared_ptr<CancelToken>& token) {
  auto stopped = std::make_shared<std::atomic<bool>>(token && token->isCancelled());
  if (token) QObject::connect(token.get(), &CancelToken::cancelled, token.get(), [stopped] { *stopped = true; });
  return stopped;
}

} // namespace corvane
