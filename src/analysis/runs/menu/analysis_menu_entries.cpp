/*
 * Works out, for each analysis entry of a map's menu, whether it can be used and, if not, which
 * sentence says why. The three reason helpers turn a run's standing into such a sentence, with an
 * empty string meaning enabled, and analysisMenuEntries puts their answers beside the fixed
 * labels. Everything is computed from the state passed in, so calling it again with the same state
 * gives the same entries.
 */
#include "analysis/runs/menu/analysis_menu_entries.h"

#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/revert/revert_texts.h"
#include "analysis/runs/setup/maps_made_from_folder.h"

namespace corvane {

namespace {

// The three standings that stopped short give an empty reason, so only those can be resumed.
QString resumeReason(AnalysisRunStanding standing) {
  switch (standing) {
    case AnalysisRunStanding::going: return action_text::stillGoing;
    case AnalysisRunStanding::finished: return QStringLiteral("The analysis finished: there is nothing to carry on.");
    case AnalysisRunStanding::failed:
      return QStringLiteral("The analysis failed and cannot be carried on. Analyse the project again.");
    case AnalysisRunStanding::reverted: return QStringLiteral("This analysis was reverted.");
    case AnalysisRunStanding::stoppedByUser:
    case AnalysisRunStanding::stoppedAtLimit:
    case AnalysisRunStanding::interrupted: return {};
  }
  return {};
}

// Failed and finished runs can be reverted too: only a going or an already reverted one is
// refused.
QString revertReason(AnalysisRunStanding standing) {
  if (standing == AnalysisRunStanding::going) return revert_text::stopFirst;
  if (standing == AnalysisRunStanding::reverted) return revert_text::alreadyReverted;
  return {};
}

// A held engine is tested first, so a run stopped by the user whose engine is still held reads as
// already showing. With neither engine nor summary the entry stays enabled.
QString showPanelReason(const AnalysisMenuState& state) {
  if (state.engineOfMapHeld) return QStringLiteral("The analysis panel is already showing.");
  if (!state.summary) return {};
  switch (state.summary->standing) {
    case AnalysisRunStanding::stoppedByUser:
    case AnalysisRunStanding::stoppedAtLimit:
    case AnalysisRunStanding::interrupted: return {};
    default:
      return QStringLiteral(
          "Only an analysis that stopped short has a panel to bring back. Map info says how this one ended.");
  }
}

} // namespace

QList<AnalysisMenuEntry> analysisMenuEntries(const AnalysisMenuState& state) {
  if (!state.overview) return {};
  const bool known = state.summary.has_value();
  // Without a summary this value decides nothing: each use below also tests `known`, which leaves
  // resume and revert enabled.
  const AnalysisRunStanding standing = known ? state.summary->standing : AnalysisRunStanding::interrupted;
  const bool going = known && standing == AnalysisRunStanding::going;
  const QString goingReason = going ? action_text::stillGoing : QString();
  // A going run takes precedence, so its reason is shown even when no lens is left to analyse.
  QString lensReason = goingReason;
  if (lensReason.isEmpty() && lensesWithoutSheet(*state.overview).isEmpty())
    lensReason = QStringLiteral("This map has a sheet for every lens.");
  return {
      {analysis_menu::reanalyse, QStringLiteral("Re-analyse project"), {}, goingReason},
      {analysis_menu::reanalyseEverything, QStringLiteral("Re-analyse everything"),
       QStringLiteral("Asks about every node again, changed or not."), goingReason},
      {analysis_menu::anotherLens, QStringLiteral("Analyse another lens…"), {}, lensReason},
      {analysis_menu::resume, QStringLiteral("Resume"), {}, known ? resumeReason(standing) : QString()},
      {analysis_menu::revert, QStringLiteral("Revert this analysis run"), {}, known ? revertReason(standing) : QString()},
      {analysis_menu::showPanel, QStringLiteral("Show the analysis panel"), {}, showPanelReason(state)},
  };
}

} // namespace corvane
