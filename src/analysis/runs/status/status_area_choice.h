#pragma once

#include "analysis/runs/journal/run_readings.h"

#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

// The one thing the status area below a map's canvas shows, if any.
enum class StatusAreaShows { nothing, runPanel, banner, startingCard };

struct StatusAreaFacts {
  QString mapId;
  // The map of the engine the application holds, none when it holds none.
  std::optional<QString> heldEngineMapId;
  // The summary of the run the area's map and sheet show.
  std::optional<AnalysisRunSummary> summary;
  // The user asked for the panel again since the area showed this map.
  bool bannerShownAgain = false;
  // Runs whose banner was kept as it is in this area.
  QSet<QString> dismissedRuns;
  // An action of the map holds a stop token that is not cancelled.
  bool actionPreparing = false;
};

// A held engine of this map wins; then the banner of a run that stopped short and was not kept
// as it is (unless the panel was asked for again); then the card of an action that prepares.
StatusAreaShows statusAreaShows(const StatusAreaFacts& facts);

// Stopped by the user, at a limit, or interrupted: the standings a banner offers to carry on.
bool standingOffersBanner(AnalysisRunStanding standing);

// One of the two texts that say the project folder is not where it was: the banner then offers
// to choose its new location.
bool isFolderMovedText(const std::optional<QString>& message);

} // namespace corvane
