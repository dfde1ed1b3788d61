/*
 * Translates between what a run is asked for and what its row stores: the matching fields, the
 * model name, the limits in both directions and the start time.
 */
#include "analysis/engine/run/run_request.h"

#include "settings/ai_settings.h"

namespace corvane {

bool runMatches(const AnalysisRun& stored, const RunRequest& request) {
  return stored.rootPath == request.rootPath && stored.perspective == request.lens && stored.modelId == request.modelId;
}

QString runModelId(const AiSettings& settings, const RecommendedModelLookup& catalogue) {
  const std::optional<RecommendedModel> known = findRecommendedModel(catalogue, settings);
  if (known && !known->displayName.isEmpty()) return known->displayName;
  return settings.model;
}

RunLimits runLimitsOf(const AnalysisLimits& limits) {
  RunLimits stored;
  const nlohmann::ordered_json json = limits.toJson();
  // Integers are the one kind kept; a limit that toJson leaves out, such as an unset read budget,
  // has no key here and so comes back unset.
  for (const auto& [name, value] : json.items())
    if (value.is_number_integer()) stored.insert(QString::fromStdString(name), value.get<qint64>());
  return stored;
}

AnalysisLimits storedLimitsOf(const AnalysisRun& run) {
  nlohmann::json stored = nlohmann::json::object();
  for (auto it = run.limits.cbegin(); it != run.limits.cend(); ++it) stored[it.key().toStdString()] = it.value();
  // The level is passed beside the JSON because toJson does not write it.
  return AnalysisLimits::fromJson(run.maxLevel, stored);
}

QString analysisTimestamp(const QDateTime& instant) { return instant.toUTC().toString(Qt::ISODateWithMs); }

} // namespace corvane
