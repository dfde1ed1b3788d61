#pragma once

#include "analysis/runs/revert/revert_plan.h"

#include <QString>

#include <optional>

namespace corvane {

class AnalysisActions;

// Pushes the revert of the plan's run on its map's undo history: none once pushed, else the
// refusal to show. Only the latest run of its sheet that is neither going nor reverted, and only
// while no action of the map is preparing (a carry-on would restart over the reverted map). A
// held engine of this run that is over leaves the current analysis and is closed first. The step
// itself may still refuse on the queue; the history then says so through `writeFailed`.
std::optional<QString> revertRun(AnalysisActions& actions, const RevertPlan& plan);

} // namespace corvane
