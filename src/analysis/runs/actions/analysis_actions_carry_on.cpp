/*
 * Decides whether an unfinished run can go on and, if so, passes it to the code that resumes it.
 * carryOn claims the map's slot and calls carryOnChecked under it, which reads the run's summary,
 * refuses by standing, awaits the follow-up check and then starts the resumed run. Only runs that
 * were interrupted or stopped, by the user or at a limit, get past the standing test.
 */
#include "analysis/runs/actions/analysis_actions.h"

#include "analysis/runs/actions/current_analysis_carry_on.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/journal/run_readings.h"

namespace corvane {

namespace {

// Why a run of this standing is not carried on; none when it can be.
std::optional<QString> standingRefusal(AnalysisRunStanding standing) {
  switch (standing) {
    case AnalysisRunStanding::going: return action_text::stillGoing;
    case AnalysisRunStanding::finished: return QStringLiteral("The analysis finished: there is nothing to carry on.");
    case AnalysisRunStanding::failed: return QStringLiteral("The analysis failed and cannot be carried on. Analyse the project again.");
    case AnalysisRunStanding::reverted: return QStringLiteral("This analysis was reverted.");
    case AnalysisRunStanding::interrupted:
    case AnalysisRunStanding::stoppedAtLimit:
    case AnalysisRunStanding::stoppedByUser: return std::nullopt;
  }
  // The switch has no default, so compilers can warn when a new standing is not handled. A value
  // outside the listed ones ends here and is refused instead of carried on.
  return follow_up_text::carryOnFallback;
}

} // namespace

QCoro::Task<ActionOutcome> AnalysisActions::carryOn(QString mapId, std::optional<QString> sheetId) {
  Action action = [this, mapId, sheetId](std::shared_ptr<CancelToken> stop) { return carryOnChecked(mapId, std::move(stop), sheetId); };
  // No caller holds this token, so a stop reaches it through the map's slot.
  QCoro::Task<ActionOutcome> running = runExclusive(mapId, CancelToken::create(), std::move(action));
  ActionOutcome outcome = co_await running;
  co_return outcome;
}

QCoro::Task<ActionOutcome> AnalysisActions::carryOnChecked(QString mapId, std::shared_ptr<CancelToken> stop, std::optional<QString> sheetId) {
  // Refers to a string at namespace level, so the reference stays valid across the awaits.
  const QString& couldNot = follow_up_text::carryOnFallback;
  const std::optional<AnalysisRunSummary> summary = readRunSummary(*services_.database, *services_.current, mapId, sheetId);
  if (!summary) co_return ActionRefused{couldNot};
  if (const std::optional<QString> refusal = standingRefusal(summary->standing)) co_return ActionRefused{*refusal};
  const AnalysisRun run = summary->run;
  const std::optional<AnalysisLens> lens = lensByName(run.perspective);
  if (!lens) co_return ActionRefused{couldNot};

  // The run's model id is part of this check, unlike when analysing again, because a run is
  // carried on only with the model it began with.
  QCoro::Task<FollowUpCheck> checking =
      checkFollowUpRun(*this, stop, follow_up_text::carryOnFolderMoved, *lens, couldNot, run.rootPath, run.modelId);
  FollowUpCheck check = co_await checking;
  if (const ActionRefused* refused = std::get_if<ActionRefused>(&check)) co_return *refused;
  // The service may have been disposed during the check. Refusing here comes before a model is
  // taken or the journal is changed.
  if (!alive()) co_return ActionRefused{couldNot};
  FollowUpReady ready = std::get<FollowUpReady>(std::move(check));
  QCoro::Task<ActionOutcome> carrying = carryOnCurrentAnalysis(*this, std::move(ready.project), run.id, std::move(ready.settings));
  ActionOutcome outcome = co_await carrying;
  refreshBanner(mapId);
  co_return outcome;
}

} // namespace corvane
