/*
 * Resumes a stored run under its existing id. After the model is taken, a resume plan is built
 * from the database and checked, and the journal and the map are brought in line with it. The
 * engine is then built from that plan and handed over. The one await, for removing unrecorded
 * nodes, sits in the middle, so the alive flag is tested right after it. A failure gives back a
 * lease still held here, passes any engine to abandonStart and ends in the general refusal.
 */
#include "analysis/runs/actions/current_analysis_carry_on.h"

#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/run/create_analysis_engine.h"
#include "analysis/engine/run/run_request.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/actions/run_handover.h"
#include "analysis/runs/actions/run_limits.h"
#include "analysis/runs/actions/run_start_steps.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/journal/earlier_runs_of_sheet.h"
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/resume/resume_limits.h"
#include "analysis/runs/resume/resume_plan.h"
#include "analysis/runs/resume/unrecorded_nodes.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "storage/store/app_database.h"

#include <utility>

namespace corvane {

namespace {

const QString& couldNot() { return follow_up_text::carryOnFallback; }

// The refusal of a plan that cannot be carried on, or none.
std::optional<QString> planRefusal(const std::optional<RunResumePlan>& plan, const AnalysisProject& project,
                                   const AiSettings& settings) {
  // The empty plan is tested first because the other tests dereference it. Lens and model must
  // match the recorded run: one recorded with model "a" is refused when the settings now say "b".
  if (!plan || !plan->rootRunNode() || plan->run().perspective != enumName(project.lens()) ||
      plan->run().modelId != settings.model)
    return couldNot();
  // The map is tested before the sheet, so a deleted map is named as the cause. Callers may
  // dereference the plan only when this function returns none.
  if (!plan->mapExists) return carry_on_text::mapGone;
  if (!plan->sheetExists) return carry_on_text::sheetGone;
  return std::nullopt;
}

// The earlier runs a reanalysis of only what changed was based on, which it reuses again.
QList<AnalysisRunSnapshot> earlierRunsToReuse(AppDatabase& database, const RunResumePlan& plan) {
  QList<AnalysisRunSnapshot> runs;
  // A first analysis, or one that asks everything again, has nothing to reuse.
  if (!plan.reanalysis || plan.reanalysis->everything) return runs;
  const AnalysisRun& run = plan.run();
  // Only runs listed in `basedOn` are kept. With basedOn r1 and r3 and earlier runs r1, r2 and r3,
  // the result is r1 and r3, so the resumed run builds on the same runs as before.
  for (AnalysisRunSnapshot& earlier : earlierRunsOfSheet(database, run.mapId, run.sheetId.value_or(QString()), run.id))
    if (plan.reanalysis->basedOn.contains(earlier.run.id)) runs << std::move(earlier);
  return runs;
}

// The root's key, kind and title come from the node recorded in the journal, not from the map's
// present node.
RunRequest requestOf(const AnalysisRun& run, const AnalysisRunNode& root) {
  return RunRequest{.runId = run.id,
                    .rootPath = run.rootPath,
                    .mapId = run.mapId,
                    .sheetId = run.sheetId.value_or(QString()),
                    .language = run.language,
                    .lens = run.perspective,
                    .modelId = run.modelId,
                    .rootKey = root.key,
                    .rootKind = root.kind,
                    .rootTitle = root.title};
}

} // namespace

QCoro::Task<ActionOutcome> carryOnCurrentAnalysis(AnalysisActions& actions, std::shared_ptr<AnalysisProject> project, QString runId,
                                                  AiSettings settings) {
  const AnalysisActionServices& services = actions.services();
  // A copy of the shared flag, so it can still be read after the await even if `actions` is gone
  // by then.
  const std::shared_ptr<bool> alive = actions.aliveFlag();
  AppDatabase& database = *services.database;
  // The sandbox is dereferenced further down for the folder, so a project without one has to be
  // refused here.
  if (!project->sandbox()) co_return ActionRefused{preparationFailureText(QStringLiteral("folder"))};
  AnalysisJournal journal(database);
  const std::optional<AnalysisRun> stored = journal.runById(runId);
  if (!stored) co_return ActionRefused{couldNot()};
  // Tested before the model is taken, so a run already going is refused without occupying it.
  if (isRunGoing(*services.current, runId)) co_return ActionRefused{action_text::stillGoing};

  std::variant<AiJobLease, ActionRefused> taken = takeAnalysisModel(*services.jobs, stored->mapId, project->name(), carry_on_text::busyAction);
  if (const ActionRefused* busy = std::get_if<ActionRefused>(&taken)) co_return *busy;
  // The lease goes back with this frame unless an engine took it.
  std::optional<AiJobLease> lease = std::move(std::get<AiJobLease>(taken));
  std::shared_ptr<AnalysisRunEngine> engine;
  std::exception_ptr failure;
  try {
    const std::optional<RunResumePlan> plan = buildResumePlan(database, runId);
    if (const std::optional<QString> refusal = planRefusal(plan, *project, settings)) co_return ActionRefused{*refusal};
    const AnalysisRun& run = plan->run();

    const AnalysisLimits limits = limitsForLens(*project, resumeLimits(*plan));
    // The journal gets the limits this continuation really uses, after resumeLimits and the lens
    // have adjusted them.
    journal.setLimits(runId, runLimitsOf(limits));
    // Deletions that concern pending nodes are recorded before the engine is built.
    const QStringList gone = plan->deletedPendingKeys();
    if (!gone.isEmpty()) journal.markDeletedFromMap(runId, gone);
    // The removal is given the map's own queue from the histories. The plan stays in this frame,
    // so it outlives the awaited work.
    QCoro::Task<QList<RemovedBranchRows>> removing = removeUnrecordedNodes(database, services.histories->queue(run.mapId), *plan);
    const QList<RemovedBranchRows> removed = co_await removing;
    // `actions` and `services` may belong to a destroyed object now, so neither is touched before
    // this test. The limits and deletions written above remain in the journal.
    if (!*alive) co_return ActionRefused{couldNot()};
    // Written only after the removal has succeeded, so a failed attempt before this point leaves
    // no resumed event.
    journal.appendEvents(runId, {resumedEvent()});

    AnalysisEngineSetup setup = actionEngineSetup(actions, requestOf(run, *plan->rootRunNode()), limits, std::move(*lease));
    // Moving from the content leaves the optional engaged, so it is emptied here and the later
    // reset finds nothing to give back.
    lease.reset();
    setup.resume = plan->forEngine();
    setup.earlierRuns = earlierRunsToReuse(database, *plan);
    // Both flags are taken from the recorded run, so an interrupted reanalysis goes on as the same
    // kind. For a first analysis both are false.
    setup.reanalysis = plan->reanalysis.has_value();
    setup.everything = plan->reanalysis && plan->reanalysis->everything;
    const QString folder = project->sandbox()->root();
    // The stamper gets a sandbox of its own, opened on the same folder, instead of sharing the
    // project's.
    setup.stamper = std::make_shared<EvidenceStamper>(openProjectSandbox(folder, services.fileSystem));
    // The start time is the one recorded for the run, not the present time. The source gets its
    // own reference to the project, which is still needed for the title below.
    AnalysisEngineSource source{.project = project,
                                .client = services.client(),
                                .settings = settings,
                                .rootNodeId = plan->sheetRootNodeId.value_or(QString()),
                                .startedAt = run.startedAt,
                                .indexer = services.indexer};
    // Stored in the outer variable before the handover, so a throw during the handover still
    // leaves abandonStart an engine to deal with.
    engine = actions.makeEngine(std::move(source), std::move(setup));
    handOverRun(actions, engine, folder, settings);
    Log::debug(QStringLiteral("[analysis] run carried on"),
               LogFields{EnumLogField(QStringLiteral("lens"), run.perspective), EnumLogField(QStringLiteral("model"), run.modelId),
                         CountLogField(QStringLiteral("known"), plan->snapshot.nodes.size()),
                         CountLogField(QStringLiteral("pending"), plan->pendingCount()),
                         CountLogField(QStringLiteral("gone"), gone.size()),
                         CountLogField(QStringLiteral("unrecorded"), plan->unrecordedNodes.size()),
                         CountLogField(QStringLiteral("removed"), removedNodeCount(removed))});
    co_return StartedAnalysis{engine, startedTitle(database, run.mapId, project->name())};
  } catch (...) {
    failure = std::current_exception();
  }
  // Gives the model back before the start is abandoned. It does nothing when the lease has already
  // been moved into the engine's setup.
  lease.reset();
  abandonStart(*services.current, engine, QStringLiteral("[analysis] the run could not be carried on"), failure);
  co_return ActionRefused{couldNot()};
}

} // namespace corvane
