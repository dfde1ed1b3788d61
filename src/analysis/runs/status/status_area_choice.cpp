/*
 * Picks the one card for a map's status area by testing the facts in a fixed order, so an earlier
 * match hides the later ones; the functions keep no state and read just their arguments.
 */
#include "analysis/runs/status/status_area_choice.h"

#include "analysis/runs/actions/follow_up_check.h"

namespace corvane {

bool standingOffersBanner(AnalysisRunStanding standing) {
  return standing == AnalysisRunStanding::stoppedByUser || standing == AnalysisRunStanding::stoppedAtLimit ||
         standing == AnalysisRunStanding::interrupted;
}

bool isFolderMovedText(const std::optional<QString>& message) {
  return message && (*message == follow_up_text::carryOnFolderMoved || *message == follow_up_text::againFolderMoved);
}

StatusAreaShows statusAreaShows(const StatusAreaFacts& facts) {
  if (facts.heldEngineMapId && *facts.heldEngineMapId == facts.mapId) return StatusAreaShows::runPanel;
  if (facts.summary && standingOffersBanner(facts.summary->standing)) {
    // Either record keeps the banner away: the summary's own flag or this area's set of run ids.
    const bool kept = facts.summary->bannerDismissed || facts.dismissedRuns.contains(facts.summary->run.id);
    if (facts.bannerShownAgain || !kept) return StatusAreaShows::banner;
  }
  if (facts.actionPreparing) return StatusAreaShows::startingCard;
  return StatusAreaShows::nothing;
}

} // namespace corvane
