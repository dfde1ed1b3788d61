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

namespace lens_text {
inline const QString mapGone = QStringLiteral("The map is gone, so no lens can be added to it.");
} // namespace lens_text

// Analyses the prepared project under its lens into a new last sheet of the map, as the
// application's current analysis: the model is taken as an analysis job, the lens's sheet and its
// root are written as one job on the map's work queue, and the session starts without being
// waited for. A lens the map still has a sheet for is refused. Every problem is a refusal with
// the user's sentence; a start that fails part-way gives the model back and takes the new sheet
// and root away again.
QCoro::Task<ActionOutcome> analyseAnotherLensCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project,
                                                             std::optional<QString> mapLanguage, AnalysisLimits limits, QString mapId,
                                                             AiSettings settings);

} // namespace corvane
