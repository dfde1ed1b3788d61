#include "analysis/runs/actions/current_analysis_start.h"

#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/run/run_request.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/actions/lens_map_document.h"
#include "analysis/runs/actions/run_handover.h"
#include "analysis/runs/actions/run_limits.h"
#include "analysis/runs/actions/run_start_steps.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_list_provider.h"

#include <utility>

namespace corvane {

ActionOutcome startNewCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project,
                                      std::optional<QString> mapLanguage, AnalysisLimits limits, AiSettings settings) {
  const AnalysisActionServices& services = actions.services();
  if (!project->sandbox()) return ActionRefused{preparationFailureText(QStringLiteral("folder"))};
  const QString projectName = project->name();
  const QString mapId = services.newId();
  std::variant<AiJobLease, ActionRefused> taken =
      takeAnalysisModel(*services.jobs, mapId, projectName, QStringLiteral("analyse a project"));
  if (const ActionRefused* refused = std::get_if<ActionRefused>(&taken)) return *refused;

  // The lease goes back with this frame unless the engine took it.
  std::optional<AiJobLease> lease = std::move(std::get<AiJobLease>(taken));
  std::shared_ptr<AnalysisRunEngine> engine;
  bool mapWritten = false;
  std::exception_ptr failure;
  try {
    const ExpansionTarget root = project->rootEntry();
    const QString runId = services.newId();
    const QDateTime startedAt = services.now();
    const QString sheetId = services.newId();
    const QString rootNodeId = services.newId();
    const QString folder = project->sandbox()->root();
    const MapDocument document = buildLensMapDocument(LensMapParts{.lens = project->lens(),
                                                                   .mapId = mapId,
                                                                   .time = startedAt,
                                                                   .projectName = projectName,
                                                                   .rootNodeId = rootNodeId,
                                                                   .rootKey = root.key,
                                                                   .runId = runId,
                                                                   .sheetId = sheetId});
    RunRequest request{.runId = runId,
                       .rootPath = folder,
                       .mapId = mapId,
                       .sheetId = sheetId,
                       .language = runLanguage(mapLanguage),
                       .lens = enumName(project->lens()),
                       .modelId = settings.model,
                       .rootKey = root.key,
                       .rootKind = root.kind,
                       .rootTitle = root.title};
    AnalysisEngineSetup setup = actionEngineSetup(actions, std::move(request), limitsForLens(*project, limits), std::move(*lease));
    lease.reset();
    setup.stamper = std::make_shared<EvidenceStamper>(openProjectSandbox(folder, services.fileSystem));
    AnalysisEngineSource source{.project = project,
                                .client = services.client(),
                                .settings = settings,
                                .rootNodeId = rootNodeId,
                                .startedAt = startedAt,
                                .indexer = services.indexer};
    engine = actions.makeEngine(std::move(source), std::move(setup));

    services.database->insertMapDocument(document);
    mapWritten = true;
    if (services.mapList) services.mapList->invalidate();
    Log::debug(QStringLiteral("[analysis] run begun"),
               LogFields{PathLogField(QStringLiteral("folder")), EnumLogField(QStringLiteral("lens"), project->lens()),
                         EnumLogField(QStringLiteral("model"), settings.model)});
    handOverRun(actions, engine, folder, settings);
    return StartedAnalysis{engine, document.title};
  } catch (...) {
    failure = std::current_exception();
  }
  abandonStart(*services.current, engine, QStringLiteral("[analysis] the run could not be started"), failure);
  // The map's root names a run the journal never got: the map goes rather than stay half made.
  if (mapWritten) {
    try {
      services.database->deleteMap(mapId);
    } catch (...) {
      Log::error(QStringLiteral("[analysis] the map of a run that could not start stayed"), {}, std::current_exception());
    }
  }
  return ActionRefused{follow_up_text::againFallback};
}

} // namespace corvane
