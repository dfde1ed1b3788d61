#pragma once

#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/runs/actions/action_outcome.h"
#include "settings/ai_settings.h"

#include <QString>

#include <memory>
#include <optional>

namespace corvane {

class AnalysisActions;

// Starts the first analysis of a prepared project as the application's current analysis: the
// model is taken as an analysis job, a new map with one sheet for the lens and the project's root
// is written, and the run's session starts without being waited for. The run goes with the
// settings' model, the lens's levels at most and, without a read budget of its own, what the
// project's sandbox lets it read. Every problem is a refusal with the user's sentence; a start
// that fails part-way gives the model back and leaves no map behind.
ActionOutcome startNewCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project,
                                      std::optional<QString> mapLanguage, AnalysisLimits limits, AiSettings settings);

} // namespace corvane
