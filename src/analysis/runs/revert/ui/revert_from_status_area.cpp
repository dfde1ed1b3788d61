/*
 * Plans the revert of a sheet's latest run, asks the user to confirm it in a dialog, and hands the
 * confirmed plan to revertRun. Services are used by reference across the wait, so they must
 * outlive the dialog.
 */
#include "analysis/runs/revert/ui/revert_from_status_area.h"

#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/revert/revert_run.h"
#include "analysis/runs/revert/revert_texts.h"
#include "analysis/runs/revert/ui/revert_preview_dialog.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

QCoro::Task<std::optional<QString>> revertFromStatusArea(AnalysisActions& actions, QString mapId, QString sheetId, QWidget* screen) {
  // Becomes null if the widget is destroyed during the wait.
  QPointer<QWidget> shown = screen;
  AppDatabase& database = *actions.services().database;
  const CurrentAnalysis& current = *actions.services().current;
  std::optional<RevertPlan> plan = planRevertOfLatest(database, current, mapId, sheetId);
  // An empty plan does not say why, so the standing is read separately to pick the refusal.
  const std::optional<AnalysisRunSummary> summary = readRunSummary(database, current, mapId, sheetId);
  if (!plan) {
    if (summary && summary->standing == AnalysisRunStanding::going) co_return revert_text::stopFirst;
    if (summary && summary->standing == AnalysisRunStanding::reverted) co_return revert_text::alreadyReverted;
    co_return std::nullopt;
  }
  const std::optional<AnalysisLens> lens = summary ? lensByName(summary->run.perspective) : std::nullopt;
  QCoro::Task<bool> confirming = confirmRevert(screen, *plan, lens);
  const bool confirmed = co_await confirming;
  if (!shown || !confirmed) co_return std::nullopt;
  // The plan dates from before the question; revertRun checks the run's standing again.
  co_return revertRun(actions, *plan);
}

} // namespace corvane
