#pragma once

#include "analysis/engine/setup/analysis_budget.h"

namespace corvane {

struct RunResumePlan;

// The limits a carried-on session starts from, before the lens and the sandbox adjust them: the
// run's stored limits, the read budget doubled past what was read when the run stopped at it.
AnalysisLimits resumeLimits(const RunResumePlan& plan);

} // namespace corvane
