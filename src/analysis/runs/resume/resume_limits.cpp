#include "analysis/runs/resume/resume_limits.h"

#include "analysis/engine/run/run_request.h"
#include "analysis/runs/resume/resume_plan.h"

#include <algorithm>

namespace corvane {

AnalysisLimits resumeLimits(const RunResumePlan& plan) {
  const AnalysisRun& run = plan.run();
  AnalysisLimits limits = storedLimitsOf(run);
  // A run stopped at its read budget would stop again at once: give it twice what it had used.
  // Nothing to double (no budget, nothing read) leaves it without one rather than at zero.
  if (run.stopReason == AnalysisStopReason::readLimit) {
    const std::int64_t doubled = 2 * std::max<std::int64_t>(limits.readBudgetBytes.value_or(0), run.bytesRead);
    limits.readBudgetBytes = doubled > 0 ? std::optional(doubled) : std::nullopt;
  }
  return limits;
}

} // namespace corvane
