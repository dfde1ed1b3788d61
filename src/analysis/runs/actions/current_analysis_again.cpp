#include "analysis/runs/actions/current_analysis_again.h"

#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/run/run_request.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/actions/run_handover.h"
#include "analysis/runs/actions/run_limits.h"
#include "analysis/runs/actions/run_start_steps.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/earlier_runs_of_sheet.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "storage/store/app_database.h"
#include "view/canvas/analysis_marks.h"

#include <algorithm>
#include <utility>

namespace corvane {

QCoro::Task<ActionOutcome> analyseAgainCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project,
                                                       bool everything, std::optional<QString> mapLanguage, AnalysisLimits limits,
                                                       QString mapId, AiSettings settings, QString sheetId) {
  const AnalysisActionServices& services = actions.services();
  AppDatabase& database = *services.database;
  if (!project->sandbox()) co_return ActionRefused{preparationFailureText(QStringLiteral("folder"))};
  std::variant<AiJobLease, ActionRefused> taken =
      takeAnalysisModel(*services.jobs, mapId, project->name(), QStringLiteral("analyse the project again"));
  if (const ActionRefused* refused = std::get_if<ActionRefused>(&taken)) co_return *refused;

  // The lease goes back with this frame unless the engine took it.
  std::optional<AiJobLease> lease = std::move(std::get<AiJobLease>(taken));
  std::shared_ptr<AnalysisRunEngine> engine;
  std::exception_ptr failure;
  try {
    if (!database.getMapRow(mapId)) co_return ActionRefused{again_text::mapGone};
    const MapDocument document = database.loadMapDocument(mapId);
    const auto sheet = std::find_if(document.sheets.cbegin(), document.sheets.cend(), [&](const MapSheet& s) { return s.id == sheetId; });
    const auto rootNode = sheet == document.sheets.cend()
                              ? document.nodes.cend()
                              : std::find_if(document.nodes.cbegin(), document.nodes.cend(), [&](const MapNode& node) {
                                  return node.id == sheet->rootNodeId && node.sheetId == sheetId;
                                });
    if (rootNode == document.nodes.cend()) co_return ActionRefused{again_text::sheetGone};

    const int pruned = AnalysisJournal(database).pruneRunsOfSheet(sheetId);
    QList<AnalysisRunSnapshot> earlier = earlierRunsOfSheet(database, mapId, sheetId);
    const qsizetype earlierCount = earlier.size();

    const ExpansionTarget root = project->rootEntry();
    const QString folder = project->sandbox()->root();
    RunRequest request{.runId = services.newId(),
                       .rootPath = folder,
                       .mapId = mapId,
                       .sheetId = sheetId,
                       .language = runLanguage(mapLanguage),
                       .lens = enumName(project->lens()),
                       .modelId = settings.model,
                       .rootKey = analysisKeyOf(*rootNode).value_or(root.key),
                       .rootKind = root.kind,
                       .rootTitle = root.title};
    AnalysisEngineSetup setup = actionEngineSetup(actions, std::move(request), limitsForLens(*project, limits), std::move(*lease));
    lease.reset();
    setup.stamper = std::make_shared<EvidenceStamper>(openProjectSandbox(folder, services.fileSystem));
    setup.earlierRuns = std::move(earlier);
    setup.reanalysis = true;
    setup.everything = everything;
    AnalysisEngineSource source{.project = project,
                                .client = services.client(),
                                .settings = settings,
                                .rootNodeId = rootNode->id,
                                .startedAt = services.now(),
                                .indexer = services.indexer};
    engine = actions.makeEngine(std::move(source), std::move(setup));
    handOverRun(actions, engine, folder, settings);
    Log::debug(QStringLiteral("[analysis] run begun again"),
               LogFields{EnumLogField(QStringLiteral("lens"), project->lens()), EnumLogField(QStringLiteral("model"), settings.model),
                         FlagLogField(QStringLiteral("everything"), everything), CountLogField(QStringLiteral("earlierRuns"), earlierCount),
                         CountLogField(QStringLiteral("pruned"), pruned)});
    co_return StartedAnalysis{engine, startedTitle(database, mapId, project->name())};
  } catch (...) {
    failure = std::current_exception();
  }
  abandonStart(*services.current, engine, QStringLiteral("[analysis] the run could not be begun again"), failure);
  co_return ActionRefused{follow_up_text::againFallback};
}

} // namespace corvane
