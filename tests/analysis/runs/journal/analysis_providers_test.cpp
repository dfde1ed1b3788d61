/*
 * Checks that readings kept per map follow the journal, the map's nodes and the running engine,
 * and that the holder of the current engine takes one at a time. A provider reads a map once,
 * answers from that reading, and signals `changed` when a commit or an engine step may have
 * altered it. The signal counts add up through a test, so its steps depend on their order.
 */
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/journal/run_events.h"
#include "held_engine_stand_in.h"
#include "journal_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

class AnalysisProvidersTest : public JournalFixture {};

TEST_F(AnalysisProvidersTest, TheSummaryIsReadOnceAndAgainAfterACommitOrAnEngineChange) {
  createRun("r1");
  RunSummaryProvider summaries(store, current);
  QSignalSpy changed(&summaries, &MapReadingNotifier::changed);
  // The stored run is still marked running, but no engine is held for it, so it reads as
  // interrupted.
  EXPECT_EQ(summaries.value("m1")->standing, AnalysisRunStanding::interrupted);
  EXPECT_EQ(statementsOf([&] { summaries.value("m1"); }), QStringList());

  journal.appendEvents("r1", {bannerDismissedEvent()});
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().first().toString(), "m1");
  EXPECT_TRUE(summaries.value("m1")->bannerDismissed);

  const auto engine = std::make_shared<HeldEngineStandIn>("r1", "m1");
  current.take(engine);
  EXPECT_EQ(changed.count(), 2);
  summaries.value("m1");
  engine->start();
  EXPECT_EQ(changed.count(), 3);
  // The stored row has not changed here: the started engine alone turns the same run from
  // interrupted to going.
  EXPECT_EQ(summaries.value("m1")->standing, AnalysisRunStanding::going);
  engine->end();
  EXPECT_EQ(summaries.value("m1")->standing, AnalysisRunStanding::interrupted);
  current.drop(engine.get());
  // Ending and then dropping the engine take the count from 3 to 5.
  EXPECT_EQ(changed.count(), 5);
  // A rolled-back write tells nobody.
  summaries.value("m1");
  EXPECT_ANY_THROW(db().inTransaction([&] {
    journal.appendEvents("r1", {resumedEvent()});
    throw StateError("given up");
  }));
  EXPECT_EQ(changed.count(), 5);
}

TEST_F(AnalysisProvidersTest, TheOverviewAlsoFollowsNodes) {
  createRun("r1");
  MapAnalysisOverviewProvider overviews(store, current);
  QSignalSpy changed(&overviews, &MapReadingNotifier::changed);
  EXPECT_EQ(overviews.value("m1")->staleNodeCount, 0);
  // A map without an overview still counts as read, so "m2" adds one of the two signals expected
  // below.
  EXPECT_EQ(overviews.value("m2"), std::nullopt);
  MapNode node = store.loadMapDocument("m1").nodes.first();
  store.updateNodes("m1", {{node.id, node.copyWith({.attributes = NodeAttributeList{{"cvx.analysisKey", "k"}, {"cvx.analysisStale", "1"}}})
                                         .toRow()}});
  EXPECT_EQ(changed.count(), 2);  // both maps read are told
  EXPECT_EQ(overviews.value("m1")->staleNodeCount, 1);
}

TEST(CurrentAnalysisTest, HoldsOneEngineAndClosesItWhenDisposed) {
  const auto engine = std::make_shared<HeldEngineStandIn>("r1", "m1");
  const auto other = std::make_shared<HeldEngineStandIn>("r2", "m1");
  {
    CurrentAnalysis current;
    QSignalSpy taken(&current, &CurrentAnalysis::engineTaken);
    QSignalSpy dropped(&current, &CurrentAnalysis::engineDropped);
    current.take(engine);
    EXPECT_ANY_THROW(current.take(other));
    current.drop(other.get());  // not the held one
    EXPECT_EQ(current.engine(), engine.get());
    EXPECT_EQ(taken.count(), 1);
    EXPECT_EQ(dropped.count(), 0);
    current.drop(engine.get());
    EXPECT_EQ(current.engine(), nullptr);
    EXPECT_EQ(dropped.count(), 1);
    // Still held when the scope ends, so the destructor closes it. The engine given up earlier
    // through drop is not closed, as the two counts below show.
    current.take(other);
  }
  EXPECT_EQ(engine->closeCalls, 0);
  EXPECT_EQ(other->closeCalls, 1);
}

} // namespace
} // namespace corvane::test
