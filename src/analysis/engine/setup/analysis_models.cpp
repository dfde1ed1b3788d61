#include "analysis/engine/setup/analysis_models.h"

#include "ai/providers/provider_catalogue.h"

#include <QStringList>

namespace corvane {

const std::vector<std::pair<QString, QString>>& supportedAnalysisModels() {
  static const std::vector<std::pair<QString, QString>> pairs{{"ollama", "qwen3.8:27b"}, {"lmstudio", "qwen/qwen3.8-27b"}};
  return pairs;
}

std::optional<QString> defaultAnalysisModel(const QString& runtimeId) {
  for (const auto& [runtime, model] : supportedAnalysisModels())
    if (runtime == runtimeId) return model;
  return std::nullopt;
}

QString analysisRuntimeNames() {
  QStringList names;
  for (const auto& [runtime, model] : supportedAnalysisModels()) {
    const QString name = runtime == u"ollama" ? QStringLiteral("Ollama") : runtime == u"lmstudio" ? QStringLiteral("LM Studio") : runtime;
    if (!names.contains(name)) names << name;
  }
  return names.join(QStringLiteral(" or "));
}

QString effectiveBaseUrl(const AiSettings& settings) {
  if (!settings.baseUrl.trimmed().isEmpty()) return settings.baseUrl;
  return providerPresetById(settings.providerId).defaultBaseUrl;
}

} // namespace corvane
