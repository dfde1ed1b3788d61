/*
 * Decides which local models may run an analysis, and gives the context window and endpoint values
 * that go with the chosen model. One fixed list of runtime and model pairs feeds the default
 * model, the support check and the texts that name runtimes and models, so a pair added there
 * reaches them all. The context window and endpoint helpers work apart from that list, from the
 * learned limits and the AI settings.
 */
#include "analysis/engine/setup/analysis_models.h"

#include "ai/providers/provider_catalogue.h"
#include "ai/providers/reach/endpoint_reach.h"
#include "runtimes/model_catalogue.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace corvane {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<std::pair<QString, QString>>& supportedAnalysisModels() {
  static const std::vector<std::pair<QString, QString>> pairs{{"ollama", "qwen3.8:27b"}, {"lmstudio", "qwen/qwen3.8-27b"}};
  return pairs;
}

std::optional<QString> defaultAnalysisModel(const QString& runtimeId) {
  // The first pair of a runtime wins, so a second model listed for "ollama" would not change the
  // default.
  for (const auto& [runtime, model] : supportedAnalysisModels())
    if (runtime == runtimeId) return model;
  return std::nullopt;
}

bool isSupportedAnalysisModel(const std::optional<RecommendedModel>& entry) {
  if (!entry || entry->standing != ToolCallingSupport::proven) return false;
  // Both halves must match one pair: "ollama" with "qwen/qwen3.8-27b" is refused, since that model
  // id is listed for "lmstudio".
  const std::pair<QString, QString> pair{entry->runtime, entry->modelId};
  const auto& pairs = supportedAnalysisModels();
  return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
}

QString runtimeDisplayName(const QString& runtimeId) {
  if (runtimeId == u"ollama") return QStringLiteral("Ollama");
  if (runtimeId == u"lmstudio") return QStringLiteral("LM Studio");
  return runtimeId;
}

QString analysisRuntimeNames() {
  QStringList names;
  for (const auto& [runtime, model] : supportedAnalysisModels())
    if (const QString name = runtimeDisplayName(runtime); !names.contains(name)) names << name;
  return names.join(QStringLiteral(" or "));
}

QString analysisModelRequirement() {
  // Groups in the order their model first appears, each with its runtimes in pair order.
  std::vector<std::pair<QString, QStringList>> groups;
  for (const auto& [runtime, model] : supportedAnalysisModels()) {
    const std::optional<RecommendedModel> entry = runtimes::findRecommendedModel(runtime, model);
    // A pair the catalogue does not know is grouped under its raw model id.
    const QString name = entry ? entry->displayName : model;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
    // insert returns an iterator to the new group, which is usable even if the vector had to move
    // its elements.
    if (group == groups.end()) group = groups.insert(groups.end(), {name, {}});
    if (const QString runtimeName = runtimeDisplayName(runtime); !group->second.contains(runtimeName)) group->second << runtimeName;
  }
  QStringList texts;
  for (const auto& [name, runtimeNames] : groups) texts << name + QStringLiteral(" on ") + runtimeNames.join(QStringLiteral(" or "));
  return texts.join(QStringLiteral(", "));
}

std::optional<std::int64_t> analysisContextWindow(const std::optional<ContextLimit>& learnedLimit) {
  if (!learnedLimit) return std::nullopt;
  const std::optional<qint64>& ceiling = learnedLimit->ceiling;
  const std::optional<qint64>& affordable = learnedLimit->affordable;
  // With a ceiling of 32768 and an affordable 8192 the result is 8192; a single known value is
  // used as it is.
  if (ceiling && affordable) return std::min(*ceiling, *affordable);
  if (ceiling) return *ceiling;
  if (affordable) return *affordable;
  return std::nullopt;
}

QString effectiveBaseUrl(const AiSettings& settings) {
  if (!settings.baseUrl.trimmed().isEmpty()) return settings.baseUrl;
  return providerPresetById(settings.providerId).defaultBaseUrl;
}

QString endpointHostLabel(const QString& baseUrl) {
  const QString trimmed = baseUrl.trimmed();
  QString host = QUrl(trimmed, QUrl::StrictMode).host();
  // "192.168.1.5:11434" has no scheme, so it reads as one; the user-input form finds its host.
  if (host.isEmpty()) host = QUrl::fromUserInput(trimmed).host();
  // A loopback address does have a host, so the reach check is needed besides the test for an
  // empty one.
  if (host.isEmpty() || classifyEndpoint(trimmed) == EndpointReach::loopback) return QStringLiteral("this computer");
  return host;
}

} // namespace corvane
