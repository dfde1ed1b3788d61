#pragma once

#include "ai/map/extend/edit_loop_result.h"
#include "settings/ai_settings.h"

#include <chrono>
#include <exception>

namespace corvane {

// The failure of a request, described for the settings' endpoint; when the provider's model list
// had failed earlier in the run, the message says so too.
EditsFailed editsFailedFromError(const std::exception_ptr& error, const AiSettings& settings, bool modelListFailed);

// The failure after no attempt gave readable edits.
EditsFailed editsFailedAfterUnusableReplies(const AiSettings& settings, const QString& lastReply, int attempts,
                                            std::chrono::microseconds elapsed);

} // namespace corvane
