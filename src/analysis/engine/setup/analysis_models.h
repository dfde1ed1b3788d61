#pragma once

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
// The display names of the supported runtimes joined by " or ": "Ollama or LM Studio".
QString analysisRuntimeNames();
// The settings' base URL when it is not blank (as written), else the provider preset's default.
QString effectiveBaseUrl(const AiSettings& settings);

} // namespace corvane
