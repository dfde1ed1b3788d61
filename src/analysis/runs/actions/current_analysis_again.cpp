/*
 * Begins a new run in a sheet that already holds earlier runs and gives their snapshots to the
 * engine. It takes the model first, then checks the map and the sheet's root, prunes and reads the
 * earlier runs, builds the engine and hands it over. There is no await in between, so nothing else
 * on the same thread can change the map or the journal between these steps. A problem it can name
 * becomes its own refusal, while an exception is passed to abandonStart and ends in the fallback
 * text.
 */
#include "analysis/runs/actions/current_analysis_again.h"

#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/actions/run_handover.h"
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

namespace {

// The root node of the sheet, when the sheet and its root are both on the map.
const MapNode* sheetRootOf(const MapDocument& document, const QString& sheetId) {
  // The result points into `document`, so it is valid only as long as the caller keeps that
  // document unchanged.
  const auto sheet = std::find_if(document.sheets.cbegin(), document.sheets.cend(), [&](const MapSheet& s) { return s.id == sheetId; });
  if (sheet == document.sheets.cend()) return nullptr;
  // The node must also lie on the sheet itself. If sheet s1 names n1 as its root but n1 has
  // sheetId s2, the result is null and the sheet counts as gone.
  const auto root = std::find_if(document.nodes.cbegin(), document.nodes.cend(),
                                 [&](const MapNode& node) { return node.id == sheet->rootNodeId && node.sheetId == sheetId; });
  return root == document.nodes.cend() ? nullptr : &*root;
}

} // namespace

QCoro::Task<ActionOutcome> analyseAgainCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project,
                                                       bool everything, std::optional<QString> mapLanguage, AnalysisLimits limits,
                                                       QString mapId, AiSettings settings, QString sheetId) {
  const AnalysisActionServices& services = actions.services();
  AppDatabase& database = *services.database;
  // The lease goes back with this frame unless the engine took it.
  std::variant<AiJobLease, ActionRefused> taken =
      takeModelForRun(*services.jobs, *project, mapId, QStringLiteral("analyse the project again"));
  if (const ActionRefused* refused = std::get_if<ActionRefused>(&taken)) co_return *refused;

  // Declared outside the try block so that the failure path can pass on whatever was built; it is
  // still null when an earlier step threw.
  std::shared_ptr<AnalysisRunEngine> engine;
  std::exception_ptr failure;
  try {
    // The row is tested before the document is loaded, so a deleted map is refused with its own
    // text and not as a missing sheet.
    if (!database.getMapRow(mapId)) co_return ActionRefused{again_text::mapGone};
    const MapDocument document = database.loadMapDocument(mapId);
    const MapNode* root = sheetRootOf(document, sheetId);
    if (!root) co_return ActionRefused{again_text::sheetGone};

    // Pruning comes before the read below, so that runs it removes are not offered to the engine
    // as earlier ones.
    const int pruned = AnalysisJournal(database).pruneRunsOfSheet(sheetId);
    QList<AnalysisRunSnapshot> earlier = earlierRunsOfSheet(database, mapId, sheetId);
    // Counted now because the list is moved into the plan, and the log line needs the number
    // afterwards.
    const qsizetype earlierCount = earlier.size();
    // The project and settings are passed without a move because the handover and the log still
    // use them, while the lease is moved out of this frame. Earlier runs go along even when
    // everything is asked again; the `everything` flag tells the two cases apart. The root's id
    // and key are read from `document`, which is still alive here.
    engine = buildNewRunEngine(actions, project, settings, std::move(std::get<AiJobLease>(taken)),
                               NewRunPlan{.runId = services.newId(),
                                          .mapId = mapId,
                                          .sheetId = sheetId,
                                          .rootNodeId = root->id,
                                          .startedAt = services.now(),
                                          .mapLanguage = std::move(mapLanguage),
                                          .rootKey = analysisKeyOf(*root),
                                          .limits = limits,
                                          .earlierRuns = std::move(earlier),
                                          .reanalysis = true,
                                          .everything = everything});
    handOverRun(actions, engine, project->sandbox()->root(), settings);
    Log::debug(QStringLiteral("[analysis] run begun again"),
               LogFields{EnumLogField(QStringLiteral("lens"), project->lens()), EnumLogField(QStringLiteral("model"), settings.model),
                         FlagLogField(QStringLiteral("everything"), everything), CountLogField(QStringLiteral("earlierRuns"), earlierCount),
                         CountLogField(QStringLiteral("pruned"), pruned)});
    // The title is read from the database after the handover. If that throws, the failure path
    // below still runs, now with an engine that was already handed over.
    co_return StartedAnalysis{engine, startedTitle(database, mapId, project->name())};
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached only through the handler, since the try block otherwise ends in a co_return.
  abandonStart(*services.current, engine, QStringLiteral("[analysis] the run could not be begun again"), failure);
  co_return ActionRefused{follow_up_text::againFallback};
}

} // namespace corvane
