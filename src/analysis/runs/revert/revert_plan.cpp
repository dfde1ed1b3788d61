/*
 * Decides whether the latest run of a map or sheet may be reverted, and has the plan built from
 * that run's id.
 */
#include "analysis/runs/revert/revert_plan.h"

#include <algorithm>

namespace corvane {

int RevertPlan::keptCount(RevertKeepReason reason) const {
  // Iterating a QMap yields its values, so this compares reasons, not node ids.
  return int(std::count(kept.cbegin(), kept.cend(), reason));
}

bool revertAllowed(const AnalysisRunSummary& summary) {
  return summary.standing != AnalysisRunStanding::going && summary.standing != AnalysisRunStanding::reverted;
}

std::optional<RevertPlan> planRevertOfLatest(AppDatabase& database, const CurrentAnalysis& current, const QString& mapId,
                                             const std::optional<QString>& sheetId) {
  const std::optional<AnalysisRunSummary> summary = readRunSummary(database, current, mapId, sheetId);
  // A missing summary and a refused standing look the same to the caller.
  if (!summary || !revertAllowed(*summary)) return std::nullopt;
  return buildRevertPlan(database, summary->run.id);
}

} // namespace corvane
