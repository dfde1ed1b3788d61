#pragma once

#include "analysis/engine/project/analysis_project.h"
#include "analysis/runs/actions/action_outcome.h"
#include "settings/ai_settings.h"

#include <QString>

#include <QCoroTask>

#include <memory>

namespace corvane {

class AnalysisActions;

namespace carry_on_text {
inline const QString mapGone = QStringLiteral("The map of this analysis is gone, so there is nothing to carry on.");
inline const QString sheetGone = QStringLiteral("The sheet this analysis was building is gone, so there is nothing to carry on.");
inline const QString busyAction = QStringLiteral("carry on the analysis");
} // namespace carry_on_text

// Carries the stored run `runId` on as the application's current analysis, with the prepared
// project and the settings of the analysis model: the model is taken as an analysis job, what an
// interruption left is repaired (open nodes whose map node is gone become leaves, nodes the
// journal never recorded leave the map), the session's limits are stored, and the session starts
// without being waited for. Every problem is a refusal with the user's sentence; the writes made
// before a failure stay, and a later carry-on starts again from the journal.
QCoro::Task<ActionOutcome> carryOnCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project, QString runId,
                                                  AiSettings settings);

} // namespace corvane
