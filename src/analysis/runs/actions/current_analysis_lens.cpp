/*
 * Adds one more lens to an existing map as a coroutine: take the model, check the map and its
 * earlier runs, build the engine, write the sheet and root through the map's queue, then hand the
 * engine over. The steps share one failure path after the try block, which closes the engine first
 * and then removes the sheet if it was written. The lease starts in this frame and moves into the
 * engine, so an early refusal and a late failure release it by different routes. Waiting on the
 * queue comes before the handover, so the session starts on a map that already holds its root.
 */
#include "analysis/runs/actions/current_analysis_lens.h"

#include "ai/map/apply/settled_steps.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/actions/lens_map_document.h"
#include "analysis/runs/actions/run_handover.h"
#include "analysis/runs/actions/run_start_steps.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"

#include <utility>

namespace corvane {

namespace {

// Runs `write` as one job on the map's work queue, outside its history; its failure is rethrown.
QCoro::Task<void> writeOnQueue(DatabaseWorkQueue& queue, std::function<void()> write) {
  // Both the job and this coroutine hold the slot, so the job can still store its exception there
  // whatever becomes of either frame.
  auto failure = std::make_shared<std::exception_ptr>();
  DatabaseWorkQueue::Job job = [write = std::move(write), failure] {
    try {
      write();
    } catch (...) {
      *failure = std::current_exception();
      // Rethrowing lets the queue see the job fail too; storing the exception alone would make the
      // job look successful to it.
      throw;
    }
  };
  QCoro::Task<bool> settling = runAndSettle(queue, std::move(job));
  const bool done = co_await settling;
  // The write's own exception comes first, since it says more than the general error below. That
  // one is left for a job that settled as not done without having thrown.
  if (*failure) std::rethrow_exception(*failure);
  if (!done) throw StateError(QStringLiteral("The write to the map did not run: an earlier write to it failed"));
}

// The sheet and root of a lens whose run could not start leave the map again.
QCoro::Task<void> removeLensSheet(AppDatabase& database, DatabaseWorkQueue& queue, MapSheet sheet) {
  // A failed removal is logged and goes no further, so the caller still reaches its refusal
  // instead of ending in an exception.
  try {
    QCoro::Task<void> removing = writeOnQueue(queue, [&database, sheet] {
      // The branch under the root and the sheet row go in one transaction, so a failure between
      // the two does not leave a sheet without its root.
      database.connection().inTransaction([&] {
        database.removeNodeBranch(sheet.rootNodeId, true);
        database.deleteWithTombstones(QStringLiteral("sheets"), QStringLiteral("id = ?"), {sheet.id});
      });
    });
    co_await removing;
  } catch (...) {
    Log::error(QStringLiteral("[analysis] the sheet of a lens that could not start stayed"), {}, std::current_exception());
  }
}

} // namespace

QCoro::Task<ActionOutcome> analyseAnotherLensCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project,
                                                             std::optional<QString> mapLanguage, AnalysisLimits limits, QString mapId,
                                                             AiSettings settings) {
  const AnalysisActionServices& services = actions.services();
  AppDatabase& database = *services.database;
  // The lease goes back with this frame unless the engine took it.
  std::variant<AiJobLease, ActionRefused> taken =
      takeModelForRun(*services.jobs, *project, mapId, QStringLiteral("analyse the project under another lens"));
  if (const ActionRefused* refused = std::get_if<ActionRefused>(&taken)) co_return *refused;

  std::shared_ptr<AnalysisRunEngine> engine;
  std::optional<MapSheet> written;
  std::exception_ptr failure;
  try {
    // Returning here, or at the lens check below, happens before an engine exists, so there is
    // nothing to abandon and nothing to remove.
    if (!database.getMapRow(mapId)) co_return ActionRefused{lens_text::mapGone};
    const MapDocument document = database.loadMapDocument(mapId);
    // Only sheets in the map as loaded now count. A run whose sheet has since been deleted no
    // longer blocks its lens.
    QSet<QString> sheetIds;
    for (const MapSheet& sheet : document.sheets) sheetIds.insert(sheet.id);
    for (const AnalysisRun& run : AnalysisJournal(database).runsOfMap(mapId))
      if (runCoversLens(run, project->lens(), sheetIds)) co_return ActionRefused{lensTakenNote(project->lens())};

    NewRunPlan plan = newSheetRunPlan(services, mapId, std::move(mapLanguage), limits);
    const MapDocument lensMap = newRunLensMap(*project, plan);
    MapSheet sheet = lensMap.sheets.first();
    // The document is built for a map of its own, with its sheet at order 0. In a map that has
    // three sheets the new one gets 3, which places it after orders 0 to 2.
    sheet.displayOrder = document.sheets.size();
    const MapNode root = lensMap.nodes.first();
    // The lease leaves `taken` here, and from now on closing the engine is what ends the start.
    // Building before writing also means that a failure to build leaves the map untouched.
    engine = buildNewRunEngine(actions, project, settings, std::move(std::get<AiJobLease>(taken)), std::move(plan));

    QCoro::Task<void> writing = writeOnQueue(services.histories->queue(mapId), [&database, sheet, root] {
      database.connection().inTransaction([&] {
        createLensSheet(database, sheet);
        database.writeNodeRow(root.toRow());
      });
    });
    co_await writing;
    // Set only after the write has been waited for, so a write that failed leads to no removal
    // below.
    written = sheet;
    // A service disposed while the sheet was written tells no screen of it.
    if (services.documents && actions.alive()) services.documents->invalidate(mapId);
    handOverRun(actions, engine, project->sandbox()->root(), settings);
    Log::debug(QStringLiteral("[analysis] another lens begun"),
               LogFields{EnumLogField(QStringLiteral("lens"), project->lens()), CountLogField(QStringLiteral("sheets"), sheet.displayOrder + 1)});
    // The map keeps its own title when a lens is added, so the title is read from the store and
    // the title of the built document is not used.
    co_return StartedAnalysis{engine, startedTitle(database, mapId, project->name())};
  } catch (...) {
    failure = std::current_exception();
  }
  // Clean-up stands outside the handler because C++ allows no co_await inside a catch block. The
  // engine is closed before its sheet is taken away.
  abandonStart(*services.current, engine, QStringLiteral("[analysis] another lens could not be begun"), failure);
  if (written) {
    QCoro::Task<void> removing = removeLensSheet(database, services.histories->queue(mapId), *written);
    co_await removing;
    if (services.documents && actions.alive()) services.documents->invalidate(mapId);
  }
  co_return ActionRefused{follow_up_text::againFallback};
}

} // namespace corvane
