/*
 * Turns the errors of an edit run into the message and detail of EditsFailed. Both functions go
 * through describeModelError, so unreadable replies are worded by the same route as failed
 * requests.
 */
#include "ai/map/extend/edit_loop_failures.h"

#include "ai/providers/ai_errors.h"
#include "ai/providers/failure_text.h"

namespace corvane {

EditsFailed editsFailedFromError(const std::exception_ptr& error, const AiSettings& settings, bool modelListFailed) {
  const FailureText text = describeModelError(error, settings.baseUrl, settings.providerId);
  QString message = text.message;
  // Only the message gets the addition; the detail stays that of the request itself.
  if (modelListFailed) message += QStringLiteral(" (the model list at ") + settings.baseUrl + QStringLiteral(" also failed)");
  return {message, text.detail};
}

EditsFailed editsFailedAfterUnusableReplies(const AiSettings& settings, const QString& lastReply, int attempts,
                                            std::chrono::microseconds elapsed) {
  // The exception is built without being thrown, just to be described; of the last reply it
  // carries only the length.
  const auto error = std::make_exception_ptr(UnreadableEditsError(attempts, elapsed, int(lastReply.size())));
  return editsFailedFromError(error, settings, false);
}

} // namespace corvane
