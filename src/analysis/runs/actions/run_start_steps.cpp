/*
 * Holds the steps that the starts of new runs share, in the order they are used: take the model,
 * plan ids and time, build the engine and the map document, and abandon the start if something
 * throws. The plan links them, since engine and document both read their ids, root key and start
 * time from it. The lease passes from the registry through the caller into the engine's set-up.
 */
#include "analysis/runs/actions/run_start_steps.h"

#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/requests/analysis_prompts.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/engine/run/run_request.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/run_handover.h"
#include "analysis/runs/actions/run_limits.h"
#include "analysis/runs/journal/current_analysis.h"
#include "app/log/error_kind.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "storage/store/app_database.h"

#include <utility>

namespace corvane {

// Gives back either the lease, which the caller then owns, or the reason the model is busy. A
// general sentence is used when the blocking job yields no notice.
std::variant<AiJobLease, ActionRefused> takeAnalysisModel(AiJobRegistry& jobs, const QString& mapId, const QString& projectName,
                                                          const QString& action) {
  AiJobAcquireResult acquired = jobs.acquire(AiActivityKind::analysis, mapId, projectName);
  if (const AiJobBusy* busy = std::get_if<AiJobBusy>(&acquired)) {
    const std::optional<AiJobBlocker> notice = modelBusyNotice(busy->blocking, AiActivityKind::analysis, action);
    return ActionRefused{notice ? notice->text : QStringLiteral("The model is in use.")};
  }
  return std::move(std::get<AiJobGranted>(acquired).lease);
}

std::variant<AiJobLease, ActionRefused> takeModelForRun(AiJobRegistry& jobs, const AnalysisProject& project, const QString& mapId,
                                                        const QString& action) {
  // Checked before the model is taken, so a project without a sandbox occupies nothing. The
  // engine's building and the handover use the sandbox's root without testing it again and rely on
  // this check.
  if (!project.sandbox()) return ActionRefused{preparationFailureText(QStringLiteral("folder"))};
  return takeAnalysisModel(jobs, mapId, project.name(), action);
}

// Ids and start time are drawn once here and then reused. Drawing them again for the document or
// the engine would leave the map's root naming another run. The root key and the re-analysis
// fields stay at their defaults.
NewRunPlan newSheetRunPlan(const AnalysisActionServices& services, const QString& mapId, std::optional<QString> mapLanguage,
                           const AnalysisLimits& limits) {
  return NewRunPlan{.runId = services.newId(),
                    .mapId = mapId,
                    .sheetId = services.newId(),
                    .rootNodeId = services.newId(),
                    .startedAt = services.now(),
                    .mapLanguage = std::move(mapLanguage),
                    .limits = limits};
}

std::shared_ptr<AnalysisRunEngine> buildNewRunEngine(AnalysisActions& actions, const std::shared_ptr<AnalysisProject>& project,
                                                     const AiSettings& settings, AiJobLease lease, NewRunPlan plan) {
  const AnalysisActionServices& services = actions.services();
  const ExpansionTarget root = project->rootEntry();
  const QString folder = project->sandbox()->root();
  // A language that yields no instruction for the prompts is dropped, so the run's request does
  // not name a language the model is never told about.
  const std::optional<QString> language = mapLanguageInstruction(plan.mapLanguage) ? plan.mapLanguage : std::nullopt;
  // A root key in the plan wins over the project's own. The map document follows the same rule, so
  // root node and request agree.
  RunRequest request{.runId = plan.runId,
                     .rootPath = folder,
                     .mapId = plan.mapId,
                     .sheetId = plan.sheetId,
                     .language = language,
                     .lens = enumName(project->lens()),
                     .modelId = settings.model,
                     .rootKey = plan.rootKey.value_or(root.key),
                     .rootKind = root.kind,
                     .rootTitle = root.title};
  // The caller's limits are fitted to the project here, so they may arrive deeper than the lens
  // goes or without a read budget. The lease moves into the set-up at this point.
  AnalysisEngineSetup setup = actionEngineSetup(actions, std::move(request), limitsForLens(*project, plan.limits), std::move(lease));
  // The stamper gets its own sandbox, opened on the same folder as the project's.
  setup.stamper = std::make_shared<EvidenceStamper>(openProjectSandbox(folder, services.fileSystem));
  setup.earlierRuns = std::move(plan.earlierRuns);
  setup.reanalysis = plan.reanalysis;
  setup.everything = plan.everything;
  // The root node id and start time are those the map document is built with, so the engine works
  // on the node that gets written.
  AnalysisEngineSource source{.project = project,
                              .client = services.client(),
                              .settings = settings,
                              .rootNodeId = plan.rootNodeId,
                              .startedAt = plan.startedAt,
                              .indexer = services.indexer};
  return actions.makeEngine(std::move(source), std::move(setup));
}

MapDocument newRunLensMap(const AnalysisProject& project, const NewRunPlan& plan) {
  return buildLensMapDocument(LensMapParts{.lens = project.lens(),
                                           .mapId = plan.mapId,
                                           .time = plan.startedAt,
                                           .projectName = project.name(),
                                           .rootNodeId = plan.rootNodeId,
                                           .rootKey = plan.rootKey.value_or(project.rootEntry().key),
                                           .runId = plan.runId,
                                           .sheetId = plan.sheetId});
}

// Asked for after the run has been handed over. An exception from here would send the caller into
// its failure path with the session already started, so a failed read is logged and the fallback
// returned.
QString startedTitle(AppDatabase& database, const QString& mapId, const QString& fallback) {
  try {
    if (const auto map = database.getMapRow(mapId)) return map->title;
  } catch (...) {
    Log::debug(QStringLiteral("[analysis] the title of an analysed map could not be read"),
               LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  return fallback;
}

// The engine is null when the start failed before one was built; then there is only the failure to
// log. Otherwise it is closed and then dropped as the current analysis. Removing what was written
// to the map is left to the caller.
void abandonStart(CurrentAnalysis& current, const std::shared_ptr<AnalysisRunEngine>& engine, const QString& logLine,
                  const std::exception_ptr& failure) {
  if (engine) {
    engine->close();
    current.drop(engine.get());
  }
  Log::error(logLine, {}, failure, describeError(failure).stackTrace);
}

} // namespace corvane
