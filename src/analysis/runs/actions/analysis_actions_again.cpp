/*
 * Starts a new run that builds on an earlier one, either with the same lens in the same sheet or
 * with another lens. The two member functions wrap a checking coroutine in runExclusive, so the
 * checks already run with the map's slot claimed. Each checking coroutine refuses while a session
 * is going, finds the earlier run, awaits the follow-up check on its folder and passes the ready
 * project and settings to the function that starts the engine. The banner is refreshed once that
 * function has answered, while refusals before it leave the banner alone.
 */
#include "analysis/runs/actions/analysis_actions.h"

#include "analysis/engine/run/run_request.h"
#include "analysis/runs/actions/current_analysis_again.h"
#include "analysis/runs/actions/current_analysis_lens.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/actions/run_limits.h"
#include "analysis/runs/journal/run_records.h"
#include "app/log/error_kind.h"
#include "app/log/log.h"

#include <utility>

namespace corvane {

namespace {

const QString kAgainFailed = QStringLiteral("[analysis] the run could not be begun again");
const QString kLensFailed = QStringLiteral("[analysis] another lens could not be begun");

// The follow-up checks of a run that builds on an earlier one; an error in them (other than the
// folder look-up, which refuses) becomes the action's own "could not" refusal.
QCoro::Task<FollowUpCheck> checkedFollowUp(AnalysisActions& actions, std::shared_ptr<CancelToken> stop, AnalysisLens lens,
                                           QString folder, QString failureLine) {
  std::exception_ptr failure;
  try {
    QCoro::Task<FollowUpCheck> checking =
        checkFollowUpRun(actions, std::move(stop), follow_up_text::againFolderMoved, lens, follow_up_text::againFallback, folder);
    // A refusal found by the check is an ordinary result and is returned unchanged with its own
    // text; only an exception gets to the log line and the fallback refusal below.
    FollowUpCheck check = co_await checking;
    co_return check;
  } catch (...) {
    failure = std::current_exception();
  }
  Log::error(failureLine, {}, failure, describeError(failure).stackTrace);
  co_return ActionRefused{follow_up_text::againFallback};
}

QCoro::Task<ActionOutcome> analyseAgainChecked(AnalysisActions& actions, QString mapId, std::shared_ptr<CancelToken> stop,
                                               bool everything, std::optional<QString> sheetId) {
  // The exclusive slot covers only the start of a run. The session goes on after the action has
  // ended and its slot is empty, so a running session has to be asked about separately.
  if (actions.isRunning(mapId)) co_return ActionRefused{action_text::stillGoing};
  const std::optional<AnalysisRun> run = actions.findRun(mapId, sheetId);
  // The journal stores the lens by name, and a name that lensByName does not know is treated like
  // a missing run.
  const std::optional<AnalysisLens> lens = run ? lensByName(run->perspective) : std::nullopt;
  // The lens is empty whenever no run was found, so testing it first keeps `run->sheetId` from
  // being read on an empty optional. A run without a sheet is refused too, as there would be
  // nowhere to write.
  if (!lens || !run->sheetId) co_return ActionRefused{action_text::noAnalysis};

  // Analysing again names no model: a run made with one the settings no longer use still goes.
  QCoro::Task<FollowUpCheck> checking = checkedFollowUp(actions, std::move(stop), *lens, run->rootPath, kAgainFailed);
  FollowUpCheck check = co_await checking;
  if (const ActionRefused* refused = std::get_if<ActionRefused>(&check)) co_return *refused;
  FollowUpReady ready = std::get<FollowUpReady>(std::move(check));
  // Language and limits come from the stored run, so analysing again repeats the earlier choices;
  // the settings are those the check returned.
  QCoro::Task<ActionOutcome> starting = analyseAgainCurrentAnalysis(actions, std::move(ready.project), everything, run->language,
                                                                    storedLimitsOf(*run), mapId, std::move(ready.settings), *run->sheetId);
  ActionOutcome outcome = co_await starting;
  // Runs for a refusal as well as for a start.
  actions.refreshBanner(mapId);
  co_return outcome;
}

QCoro::Task<ActionOutcome> analyseAnotherLensChecked(AnalysisActions& actions, QString mapId, AnalysisLens lens,
                                                     std::shared_ptr<CancelToken> stop, std::optional<QString> mapLanguage,
                                                     std::optional<AnalysisLimits> limits) {
  if (actions.isRunning(mapId)) co_return ActionRefused{action_text::stillGoing};
  // The newest run on any sheet supplies the folder and the fallback language; its own lens plays
  // no part.
  const std::optional<AnalysisRun> newest = actions.findRun(mapId, std::nullopt);
  if (!newest) co_return ActionRefused{action_text::noAnalysis};

  QCoro::Task<FollowUpCheck> checking = checkedFollowUp(actions, std::move(stop), lens, newest->rootPath, kLensFailed);
  FollowUpCheck check = co_await checking;
  if (const ActionRefused* refused = std::get_if<ActionRefused>(&check)) co_return *refused;
  FollowUpReady ready = std::get<FollowUpReady>(std::move(check));
  // The caller's choice wins. With no mapLanguage and a newest run in "de", the new run gets "de".
  const std::optional<QString> language = mapLanguage ? mapLanguage : newest->language;
  // Unlike analysing again, the earlier run's limits are not reused: without limits from the
  // caller the new lens gets those of the standard depth.
  const AnalysisLimits runLimits = limits.value_or(limitsForDepth(AnalysisDepth::standard, lens));
  QCoro::Task<ActionOutcome> starting =
      analyseAnotherLensCurrentAnalysis(actions, std::move(ready.project), language, runLimits, mapId, std::move(ready.settings));
  ActionOutcome outcome = co_await starting;
  actions.refreshBanner(mapId);
  co_return outcome;
}

} // namespace

QCoro::Task<ActionOutcome> AnalysisActions::analyseAgain(QString mapId, std::shared_ptr<CancelToken> stop, bool everything,
                                                         std::optional<QString> sheetId) {
  // The lambda uses the token that runExclusive hands it, not the `stop` parameter, which may be
  // null and is then replaced by a new token.
  Action action = [this, mapId, everything, sheetId](std::shared_ptr<CancelToken> token) {
    return analyseAgainChecked(*this, mapId, std::move(token), everything, sheetId);
  };
  QCoro::Task<ActionOutcome> running = runExclusive(mapId, std::move(stop), std::move(action));
  ActionOutcome outcome = co_await running;
  co_return outcome;
}

QCoro::Task<ActionOutcome> AnalysisActions::analyseAnotherLens(QString mapId, AnalysisLens lens, std::shared_ptr<CancelToken> stop,
                                                               std::optional<QString> mapLanguage, std::optional<AnalysisLimits> limits) {
  // Language and limits are passed on unset when the caller gave none, because the defaults depend
  // on the newest run and the lens and are chosen in the checking step.
  Action action = [this, mapId, lens, mapLanguage, limits](std::shared_ptr<CancelToken> token) {
    return analyseAnotherLensChecked(*this, mapId, lens, std::move(token), mapLanguage, limits);
  };
  QCoro::Task<ActionOutcome> running = runExclusive(mapId, std::move(stop), std::move(action));
  ActionOutcome outcome = co_await running;
  co_return outcome;
}

} // namespace corvane
