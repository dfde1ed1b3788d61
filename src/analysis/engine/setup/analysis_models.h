#pragma once

#include "ai/providers/limits/context_limit.h"
#include "ai/providers/model_profile.h"
#include "settings/ai_settings.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// The (runtime id, model) pairs that may run an analysis, in the order they are offered.
const std::vector<std::pair<QString, QString>>& supportedAnalysisModels();
// The model of the supported pair of that runtime; none for any other provider.
std::optional<QString> defaultAnalysisModel(const QString& runtimeId);
// A catalogue entry whose tool use is proven and whose (runtime, model) is a supported pair.
bool isSupportedAnalysisModel(const std::optional<RecommendedModel>& entry);
// The display names of the supported runtimes joined by " or ": "Ollama or LM Studio".
QString analysisRuntimeNames();
// The supported models by display name with their runtimes: "Qwen 3.8 (27B) on Ollama or LM Studio".
QString analysisModelRequirement();
// "ollama" is "Ollama", "lmstudio" "LM Studio"; any other id stays as it is.
QString runtimeDisplayName(const QString& runtimeId);
// The smaller of the learned ceiling and affordable window; none when neither is known.
std::optional<std::int64_t> analysisContextWindow(const std::optional<ContextLimit>& learnedLimit);
// The settings' base URL when it is not blank (as written), else the provider preset's default.
QString effectiveBaseUrl(const AiSettings& settings);
// The host of a remote endpoint, or "this computer" for one on this machine or without a host.
QString endpointHostLabel(const QString& baseUrl);

} // namespace corvane
