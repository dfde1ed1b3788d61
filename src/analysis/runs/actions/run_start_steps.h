#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/runs/actions/action_outcome.h"
#include "analysis/runs/actions/lens_map_document.h"
#include "analysis/runs/journal/run_records.h"
#include "settings/ai_settings.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace corvane {

class AnalysisActions;
struct AnalysisActionServices;
class AnalysisRunEngine;
class AppDatabase;
class CurrentAnalysis;

// The model taken as the map's analysis job, labelled with the project's name; or, while another
// job holds it, the refusal naming that job and what the user wanted to do (`action`).
std::variant<AiJobLease, ActionRefused> takeAnalysisModel(AiJobRegistry& jobs, const QString& mapId, const QString& projectName,
                                                          const QString& action);

// The same for a new run of the prepared project, refused when its folder was never resolved.
std::variant<AiJobLease, ActionRefused> takeModelForRun(AiJobRegistry& jobs, const AnalysisProject& project, const QString& mapId,
                                                        const QString& action);

// Where a new run of a prepared project writes and what it builds on.
struct NewRunPlan {
  QString runId;
  QString mapId;
  QString sheetId;
  QString rootNodeId;
  QDateTime startedAt;
  // Kept only when it gives the prompts a language line (not English, a well-formed name).
  std::optional<QString> mapLanguage;
  // The key of the sheet's root; the root entry's ("root") when none.
  std::optional<QString> rootKey;
  // As asked: the run cuts them to its lens and reads what the sandbox allows without a budget.
  AnalysisLimits limits;
  QList<AnalysisRunSnapshot> earlierRuns;
  bool reanalysis = false;
  bool everything = false;
};

// A run into a sheet still to be written on `mapId`: new run, sheet and root ids, starting now.
NewRunPlan newSheetRunPlan(const AnalysisActionServices& services, const QString& mapId, std::optional<QString> mapLanguage,
                           const AnalysisLimits& limits);

// The engine of a new run of the prepared project: its resolved folder, its lens and the
// settings' model, the project's root entry, evidence stamped from the folder. It takes the
// model's lease; a failure gives the lease back.
std::shared_ptr<AnalysisRunEngine> buildNewRunEngine(AnalysisActions& actions, const std::shared_ptr<AnalysisProject>& project,
                                                     const AiSettings& settings, AiJobLease lease, NewRunPlan plan);

// The lens sheet and root of the new run, as a map document of their own.
MapDocument newRunLensMap(const AnalysisProject& project, const NewRunPlan& plan);

// The title the screens show for a started run: the map's, or `fallback` when its row cannot be
// read (the run is going by then; only the title is at stake).
QString startedTitle(AppDatabase& database, const QString& mapId, const QString& fallback);

// What a start that failed part-way leaves behind is let go: the engine, when one was built, is
// closed (which gives the model back) and no longer held; the failure is logged with `logLine`.
void abandonStart(CurrentAnalysis& current, const std::shared_ptr<AnalysisRunEngine>& engine, const QString& logLine,
                  const std::exception_ptr& failure);

} // namespace corvane
