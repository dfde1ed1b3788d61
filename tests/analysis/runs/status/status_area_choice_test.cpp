/*
 * Checks the decision about which single thing the status area shows for a map: the run panel, the
 * banner, the starting card or nothing. Each table row is a set of facts put through
 * statusAreaShows. The rows fix the precedence, with the panel before the banner and the banner
 * before the card, and the ways in which a banner can be hidden or asked for again.
 */
#include "analysis/runs/status/status_area_choice.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The fixed run id is what the rows put into the set of dismissed runs; "run-0" in that set must
// leave this run's banner alone.
AnalysisRunSummary summaryOf(AnalysisRunStanding standing, bool dismissed = false) {
  AnalysisRunSummary summary;
  summary.run.id = QStringLiteral("run-1");
  summary.standing = standing;
  summary.bannerDismissed = dismissed;
  return summary;
}

struct Case {
  const char* name;
  // Filled by position: the map shown, the map of the held engine, the run summary, whether the
  // banner was asked for again, the runs dismissed here, and whether a stop token exists.
  // Reordering the fields would change what the rows mean.
  StatusAreaFacts facts;
  StatusAreaShows shows;
};

TEST(StatusAreaChoice, ShowsAtMostOneThingInItsOrder) {
  using S = AnalysisRunStanding;
  const QString map = QStringLiteral("m");
  // Asking for the banner again overrides both kinds of dismissal, the one in the summary and the
  // one in this area, but not the standing: a finished run still shows nothing. A dismissed banner
  // gives way to the starting card.
  const Case cases[] = {
      {"nothing at all", {map}, StatusAreaShows::nothing},
      {"held engine of this map", {map, map}, StatusAreaShows::runPanel},
      {"held engine wins over banner and card", {map, map, summaryOf(S::interrupted), false, {}, true}, StatusAreaShows::runPanel},
      {"held engine of another map", {map, QStringLiteral("other")}, StatusAreaShows::nothing},
      {"another map's engine leaves the banner", {map, QStringLiteral("other"), summaryOf(S::stoppedByUser)}, StatusAreaShows::banner},
      {"interrupted", {map, std::nullopt, summaryOf(S::interrupted)}, StatusAreaShows::banner},
      {"stopped at a limit", {map, std::nullopt, summaryOf(S::stoppedAtLimit)}, StatusAreaShows::banner},
      {"stopped by the user", {map, std::nullopt, summaryOf(S::stoppedByUser)}, StatusAreaShows::banner},
      {"going", {map, std::nullopt, summaryOf(S::going)}, StatusAreaShows::nothing},
      {"finished", {map, std::nullopt, summaryOf(S::finished)}, StatusAreaShows::nothing},
      {"failed", {map, std::nullopt, summaryOf(S::failed)}, StatusAreaShows::nothing},
      {"reverted", {map, std::nullopt, summaryOf(S::reverted)}, StatusAreaShows::nothing},
      {"dismissed in the journal", {map, std::nullopt, summaryOf(S::interrupted, true)}, StatusAreaShows::nothing},
      {"dismissed in this area", {map, std::nullopt, summaryOf(S::interrupted), false, {QStringLiteral("run-1")}}, StatusAreaShows::nothing},
      {"another run dismissed in this area", {map, std::nullopt, summaryOf(S::interrupted), false, {QStringLiteral("run-0")}},
       StatusAreaShows::banner},
      {"dismissed, shown again", {map, std::nullopt, summaryOf(S::interrupted, true), true, {QStringLiteral("run-1")}}, StatusAreaShows::banner},
      {"shown again does not bring a finished run", {map, std::nullopt, summaryOf(S::finished), true}, StatusAreaShows::nothing},
      {"stop token while preparing", {map, std::nullopt, std::nullopt, false, {}, true}, StatusAreaShows::startingCard},
      {"banner before the card", {map, std::nullopt, summaryOf(S::stoppedByUser), false, {}, true}, StatusAreaShows::banner},
      {"dismissed banner leaves the card", {map, std::nullopt, summaryOf(S::stoppedByUser, true), false, {}, true},
       StatusAreaShows::startingCard},
  };
  for (const Case& c : cases) EXPECT_EQ(statusAreaShows(c.facts), c.shows) << c.name;
}

} // namespace
} // namespace corvane
