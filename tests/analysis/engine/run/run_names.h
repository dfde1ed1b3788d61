#pragma once

#include "analysis/engine/run/expansion_writer.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/engine/setup/analysis_lens.h"

namespace corvane::test {

inline const QString kRunAt = QStringLiteral("2027-01-01T00:00:00.000Z");

// Where the runs of these tests write: under the lens root "R" of sheet "sc" of map "c".
inline ExpansionWriterContext shopWriterContext(const QString& runId) {
  return {.mapId = QStringLiteral("c"), .sheetId = QStringLiteral("sc"), .rootNodeId = QStringLiteral("R"), .runId = runId,
          .runAt = kRunAt, .projectName = QStringLiteral("shop"), .modelName = QStringLiteral("Qwen 3 (8B)"),
          .lens = lensInfo(AnalysisLens::architecture)};
}

// A run of `maxLevel` levels below the root keeping `maxChildren` children a node.
inline AnalysisLimits limitsOf(std::int64_t maxLevel, std::int64_t maxChildren = 12) {
  AnalysisLimits limits;
  limits.maxLevel = maxLevel;
  limits.maxChildrenPerNode = maxChildren;
  return limits;
}

} // namespace corvane::test
