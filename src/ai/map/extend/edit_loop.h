#pragma once

#include "ai/map/extend/edit_loop_result.h"
#include "ai/providers/model_profile.h"
#include "ai/providers/provider_catalogue.h"
#include "platform/cancel_token.h"
#include "settings/ai_settings.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane {

class AiClient;

// How long the loop keeps starting new attempts; an attempt that has started runs to its end.
inline constexpr std::chrono::microseconds kEditLoopBudget = std::chrono::seconds(90);
inline constexpr int kEditLoopAttempts = 3;

using EditLoopClock = std::function<std::chrono::steady_clock::time_point()>;

struct EditLoopCallbacks {
  std::function<void(int attempt, int of)> onAttempt;
  std::function<void()> onReset;  // a new reply begins
  std::function<void(const QString& text)> onDelta;
};

// Asks the model for map edits, up to three times within the budget, with the same system and
// user message each time. A reply is read by the profile's reading and stops at the reply limit.
// With `needsPaperRetry` returning true for a readable reply's edits, the model is asked once
// more to use the given papers; the first reply stands when that second one fails.
QCoro::Task<EditLoopResult> runEditLoop(std::shared_ptr<CancelToken> cancel, AiFeature feature, EditLoopCallbacks callbacks,
                                        std::shared_ptr<AiClient> client, AiSettings settings, ModelFamilyProfile profile,
                                        QString systemPrompt, QString userText,
                                        std::function<bool(const MapEdits&)> needsPaperRetry = {},
                                        EditLoopClock clock = &std::chrono::steady_clock::now);

} // namespace corvane
