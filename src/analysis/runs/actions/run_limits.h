#pragma once

#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/run/run_outcome.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/engine/setup/analysis_lens.h"

#include <cstdint>

namespace corvane {

// The deepest level a run of the depth asks about under the lens: the depth's levels, at most
// the lens's last level.
std::int64_t maxLevelForDepth(AnalysisDepth depth, AnalysisLens lens);
std::int64_t maxLevelForDepth(AnalysisDepth depth, const LensInfo& lens);

// The limits of a new run of the depth under the lens: the usual attempts, failures in a row and
// children per node, no read or time budget.
AnalysisLimits limitsForDepth(AnalysisDepth depth, AnalysisLens lens);

// The limits a run of the prepared project goes with: at most the lens's last level, and a read
// budget of their own or else what the project's sandbox lets the whole run read (never the
// budget of one request, which would stop the run after a request or two).
AnalysisLimits limitsForLens(const AnalysisProject& project, AnalysisLimits limits);

} // namespace corvane
