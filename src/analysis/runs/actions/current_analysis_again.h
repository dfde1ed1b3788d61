#pragma once

#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/runs/actions/action_outcome.h"
#include "settings/ai_settings.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace corvane {

class AnalysisActions;

namespace again_text {
inline const QString mapGone = QStringLiteral("The map is gone, so there is nothing to analyse again.");
inline const QString sheetGone = QStringLiteral("The sheet this analysis built is gone, so there is nothing to analyse again.");
} // namespace again_text

// Runs the prepared project again into the sheet as the application's current analysis, on top
// of the sheet's earlier runs: everything is asked again, or only what changed while the rest is
// taken over. The sheet's old runs are pruned first. The model is taken as an analysis job and
// the session starts without being waited for. Every problem is a refusal with the user's
// sentence; a failure gives the model back.
QCoro::Task<ActionOutcome> analyseAgainCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project,
                                                       bool everything, std::optional<QString> mapLanguage, AnalysisLimits limits,
                                                       QString mapId, AiSettings settings, QString sheetId);

} // namespace corvane
