/*
 * Checks a plan against the present state of its map, then pushes the revert as a command on the
 * map's undo history. The checks come first and return a text to show; the run's engine is closed
 * only once they have passed, just before the push.
 */
#include "analysis/runs/revert/revert_run.h"

#include "analysis/engine/run/analysis_session.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/revert/revert_analysis_command.h"
#include "analysis/runs/revert/revert_texts.h"
#include "model/commands/undo_histories.h"

#include <memory>

namespace corvane {

namespace {

// The engine of a run that is over holds its run open in the current analysis; the revert takes
// that run away, so the engine goes first.
void closeEngineOfRun(CurrentAnalysis& current, const QString& runId) {
  HeldAnalysisEngine* engine = current.engine();
  // An engine that never started counts as over too; just one that has started and not ended is
  // left alone.
  if (!engine || engine->runId() != runId || (engine->started() && !engine->ended())) return;
  closeAnalysisEngine(engine);
  current.drop(engine);
}

} // namespace

std::optional<QString> revertRun(AnalysisActions& actions, const RevertPlan& plan) {
  if (actions.actionStopTokens().token(plan.mapId)) return action_text::stillGoing;
  const AnalysisActionServices& services = actions.services();
  AppDatabase& database = *services.database;
  const std::optional<AnalysisRun> run = AnalysisJournal(database).runById(plan.runId);
  // The plan may be older than the newest run, so the latest run of the same sheet is read again
  // and its id compared.
  const std::optional<AnalysisRunSummary> summary =
      readRunSummary(database, *services.current, plan.mapId, run ? run->sheetId : std::nullopt);
  if (!summary || summary->run.id != plan.runId) return revert_text::notLatest;
  if (summary->standing == AnalysisRunStanding::going) return revert_text::stopFirst;
  if (summary->standing == AnalysisRunStanding::reverted) return revert_text::alreadyReverted;
  // Placed after the last refusal, so a refused revert leaves the engine held.
  closeEngineOfRun(*services.current, plan.runId);
  services.histories->history(plan.mapId).push(std::make_shared<RevertAnalysisCommand>(database, plan));
  return std::nullopt;
}

} // namespace corvane
