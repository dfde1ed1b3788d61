/*
 * Turns a chosen depth into run limits and fits limits to a prepared project. The lens's last
 * level is the upper bound in both cases.
 */
#include "analysis/runs/actions/run_limits.h"

#include <algorithm>

namespace corvane {

namespace {

// Levels count from 0, so a lens with four level kinds ends at level 3.
std::int64_t lastLevelOf(const LensInfo& lens) { return lens.levelKinds.size() - 1; }
std::int64_t lastLevelOf(AnalysisLens lens) { return lastLevelOf(lensInfo(lens)); }

} // namespace

std::int64_t maxLevelForDepth(AnalysisDepth depth, AnalysisLens lens) { return maxLevelForDepth(depth, lensInfo(lens)); }

std::int64_t maxLevelForDepth(AnalysisDepth depth, const LensInfo& lens) {
  // With a depth of 5 levels and a lens ending at 3, the result is 3.
  return std::min<std::int64_t>(depthLevels(depth), lastLevelOf(lens));
}

AnalysisLimits limitsForDepth(AnalysisDepth depth, AnalysisLens lens) {
  AnalysisLimits limits;
  limits.maxLevel = maxLevelForDepth(depth, lens);
  return limits;
}

AnalysisLimits limitsForLens(const AnalysisProject& project, AnalysisLimits limits) {
  // Lowers the level but does not raise it: a caller's 2 stays 2 under a lens that ends at 3.
  limits.maxLevel = std::min(limits.maxLevel, lastLevelOf(project.lens()));
  if (!limits.readBudgetBytes) {
    const ProjectSandbox* sandbox = project.sandbox();
    limits.readBudgetBytes = sandbox ? sandbox->readAllowance() : project.limits().readAllowanceBytes;
  }
  return limits;
}

} // namespace corvane
