#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

// Bytes one analysis request may read: three bytes per token of the window left after the
// agent's output reserve and the request's fixed parts, at most 262,144; 49,152 for an unknown
// window.
std::int64_t analysisReadBudget(std::int64_t outputReserveTokens, std::optional<std::int64_t> windowTokens);
inline constexpr std::int64_t kUnknownWindowReadBudget = 49'152;
inline constexpr std::int64_t kMaxReadBudget = 262'144;

// "17.7 GB", "1000 MB"; none for an unknown size or one not above 0.
std::optional<QString> formatMemorySize(std::optional<std::int64_t> bytes);

// The stored speed of past analyses for one runtime and model.
struct PaceRecord {
  double seconds = 0;
  std::int64_t samples = 0;
  // Finite seconds above 0 and a whole number of samples above 0; otherwise none.
  static std::optional<PaceRecord> fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const { return {{"seconds", seconds}, {"samples", samples}}; }
  // Folds the requests that took time (in seconds) into the stored record, whose average weighs
  // as at most 50 samples so recent runs still move it; none when no request took time.
  static std::optional<PaceRecord> merge(const std::optional<PaceRecord>& stored, const std::vector<double>& requestSeconds);
};
QString paceKey(const QString& model, const QString& runtimeId);

// The limits of one run; the deepest level is kept with the run, not in its JSON.
struct AnalysisLimits {
  std::int64_t maxLevel = 3;
  std::int64_t maxAttempts = 2;
  std::int64_t maxHardFailuresInARow = 3;
  std::int64_t maxChildrenPerNode = 12;
  std::optional<std::int64_t> readBudgetBytes;
  std::optional<std::chrono::microseconds> runBudget;

  nlohmann::ordered_json toJson() const;
  static AnalysisLimits fromJson(std::int64_t maxLevel, const nlohmann::json& json);
  bool operator==(const AnalysisLimits&) const = default;
};

} // namespace corvane
