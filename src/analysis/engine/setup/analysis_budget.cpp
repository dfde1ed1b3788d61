/*
 * Holds the arithmetic and the JSON forms behind setting up an analysis: how many bytes a request
 * may read, how model sizes are shown, how the measured pace is averaged over time, and how a
 * run's limits are saved and restored. Reading JSON is tolerant throughout: a value that is
 * missing or of the wrong type becomes none or a default instead of an error.
 */
#include "analysis/engine/setup/analysis_budget.h"

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

// The system prompt, the task, the tool definitions and the replies' framing, in tokens.
constexpr std::int64_t kRequestOverheadTokens = 2'048 + 1'536 + 3'600 + 256;
constexpr std::int64_t kBytesPerToken = 3;

std::optional<std::int64_t> integerAt(const nlohmann::json& json, const char* key) {
  if (!json.is_object()) return std::nullopt;
  const auto found = json.find(key);
  // A number written with a fraction, such as 12.0, is not an integer to the JSON library and is
  // treated as absent.
  if (found == json.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

} // namespace

std::int64_t analysisReadBudget(std::int64_t outputReserveTokens, std::optional<std::int64_t> windowTokens) {
  if (!windowTokens) return kUnknownWindowReadBudget;
  // The overhead adds up to 7,440 tokens. A window of 32,768 with a reserve of 4,096 leaves 21,232
  // tokens, hence 63,696 bytes.
  const std::int64_t room = *windowTokens - outputReserveTokens - kRequestOverheadTokens;
  // A known window that is already full gives 0, unlike an unknown one, which gets the fixed
  // budget above.
  if (room <= 0) return 0;
  return std::min(room * kBytesPerToken, kMaxReadBudget);
}

std::optional<QString> formatMemorySize(std::optional<std::int64_t> bytes) {
  if (!bytes || *bytes <= 0) return std::nullopt;
  // Units are decimal. Just under the limit, 999,999,999 bytes round to "1000 MB"; from
  // 1,000,000,000 on the text is "1.0 GB".
  if (*bytes < 1'000'000'000) return QString::number(std::llround(double(*bytes) / 1e6)) + QStringLiteral(" MB");
  return QString::number(double(*bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

std::optional<PaceRecord> PaceRecord::fromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto seconds = value.find("seconds");
  const std::optional<std::int64_t> samples = integerAt(value, "samples");
  if (seconds == value.end() || !seconds->is_number() || !samples || *samples <= 0) return std::nullopt;
  const double secondsValue = seconds->get<double>();
  if (!std::isfinite(secondsValue) || secondsValue <= 0) return std::nullopt;
  return PaceRecord{secondsValue, *samples};
}

std::optional<PaceRecord> PaceRecord::merge(const std::optional<PaceRecord>& stored, const std::vector<double>& requestSeconds) {
  double sum = 0;
  std::int64_t timed = 0;
  for (const double seconds : requestSeconds)
    if (seconds > 0) {
      sum += seconds;
      ++timed;
    }
  if (timed == 0) return std::nullopt;
  if (!stored || stored->samples <= 0) return PaceRecord{sum / double(timed), timed};
  // The cap applies to the weight alone, while the sample count keeps growing. A stored 10 s over
  // 200 samples, merged with requests of 20 s and 40 s, gives (10 * 50 + 60) / 52, about 10.8 s,
  // over 202 samples.
  const double weight = double(std::min<std::int64_t>(stored->samples, 50));
  return PaceRecord{(stored->seconds * weight + sum) / (weight + double(timed)), stored->samples + timed};
}

QString paceKey(const QString& model, const QString& runtimeId) { return runtimeId.trimmed() + u'|' + model.trimmed(); }

nlohmann::ordered_json AnalysisLimits::toJson() const {
  nlohmann::ordered_json json{{"maxChildrenPerNode", maxChildrenPerNode},
                              {"maxAttempts", maxAttempts},
                              {"maxHardFailuresInARow", maxHardFailuresInARow}};
  if (readBudgetBytes) json["readBudgetBytes"] = *readBudgetBytes;
  // The budget is held in microseconds and stored in whole milliseconds, so any remainder below
  // one millisecond is dropped.
  if (runBudget) json["runBudgetMs"] = runBudget->count() / 1'000;
  return json;
}

AnalysisLimits AnalysisLimits::fromJson(std::int64_t maxLevel, const nlohmann::json& json) {
  AnalysisLimits limits;
  limits.maxLevel = maxLevel;
  // These fallbacks repeat the member defaults in the header; change both together, or a stored
  // run lacking a key will differ from a fresh set of limits.
  limits.maxChildrenPerNode = integerAt(json, "maxChildrenPerNode").value_or(12);
  limits.maxAttempts = integerAt(json, "maxAttempts").value_or(2);
  limits.maxHardFailuresInARow = integerAt(json, "maxHardFailuresInARow").value_or(3);
  limits.readBudgetBytes = integerAt(json, "readBudgetBytes");
  if (const auto ms = integerAt(json, "runBudgetMs")) limits.runBudget = std::chrono::milliseconds(*ms);
  return limits;
}

} // namespace corvane
