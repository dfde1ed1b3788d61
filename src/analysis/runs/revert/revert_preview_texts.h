#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/runs/revert/revert_plan.h"

#include <QString>

#include <optional>

namespace corvane {

// What the revert takes out, named by the run's lens when the sheet has one.
QString revertRemovesText(const RevertPlan& preview, const std::optional<AnalysisLens>& lens);
// What it keeps and why; none when it keeps nothing.
std::optional<QString> revertKeepsText(const RevertPlan& preview);

} // namespace corvane
