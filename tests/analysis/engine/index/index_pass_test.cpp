#include "index_fixture.h"
#include "shop_run_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The search indexing that follows a session of the shop's run, on the application's indexer over
// the real database; the reports the engine's pass hears are recorded on their way.
class IndexPassTest : public ShopRunFixture {
 protected:
  IndexPassTest() {
    // A second sheet of the analysed map, written before the run.
    db().execute("INSERT INTO sheets (id, map_id, title, root_node_id, display_order) VALUES ('notes', 'c', 'Notes', 'n0', 1)");
    for (const char* id : {"n0", "n1"})
      db().execute("INSERT INTO nodes (id, map_id, sheet_id, node_text, created_at, modified_at) VALUES (?, 'c', 'notes', ?, 1, 1)",
                   {QString::fromLatin1(id), QStringLiteral("Note ") + id});
    responder.answerByKey(shopRunAnswers());
    adjustSetup = [this](AnalysisEngineSetup& setup) {
      setup.indexMap = [this](QString mapId, IndexProgress progress, IndexCancelCheck cancelled) {
        IndexProgress recorded = [this, progress](int indexed, int total) {
          reported << indexed;
          totals << total;
          progress(indexed, total);
          if (onReport) onReport(indexed);
        };
        return search.indexer.indexMap(std::move(mapId), std::move(recorded), std::move(cancelled));
      };
    };
  }

  // Runs the session and waits for its index pass.
  void runSession() {
    engine = engineOf(limitsOf(3, 10));
    const RunOutcome outcome = awaitTask(engine->start());
    ASSERT_EQ(outcome.state, AnalysisRunState::finished);
    ASSERT_TRUE(waitUntil([&] { return !engine->indexPassRunning() && !search.indexer.isIndexing("c"); }));
    ASSERT_TRUE(waitUntil([&] { return histories.queue("c").isIdle(); }));
  }

  int nodeCount() { return int(count("nodes", "map_id = 'c'")); }
  const AnalysisProgress& shown() { return engine->progress().progress(); }

  SearchIndexing search{store, histories};
  std::unique_ptr<AnalysisRunEngine> engine;
  QList<int> reported;
  QList<int> totals;
  std::function<void(int indexed)> onReport;
};

TEST_F(IndexPassTest, AfterASessionEveryNodeOfEverySheetHoldsAVector) {
  runSession();
  const int nodes = nodeCount();
  EXPECT_EQ(nodes, 14 + 2);
  EXPECT_EQ(vectorCount(store, "c"), nodes);
  QList<int> expected;
  for (int i = 0; i <= nodes; ++i) expected << i;
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(totals.value(0), nodes);
  EXPECT_FALSE(shown().indexing);
  EXPECT_EQ(shown().indexed, nodes);
  EXPECT_FALSE(shown().indexFailed);
  EXPECT_FALSE(shown().indexUnfinished);
  EXPECT_EQ(search.progress.value().message, QStringLiteral("Semantic index ready"));
}

// Closing the engine or skipping the indexing as the third node is reported: the nodes after the
// one then on the worker stay without a vector; only a skip shows the map as not indexed.
TEST_F(IndexPassTest, ACloseLeavesTheRestWithoutAVectorAndShowsNoEnd) {
  onReport = [&](int indexed) {
    if (indexed == 3) engine->close();
  };
  runSession();
  EXPECT_EQ(reported, (QList<int>{0, 1, 2, 3}));
  EXPECT_EQ(vectorCount(store, "c"), 4);
  EXPECT_EQ(shown().indexed, 3);
  EXPECT_FALSE(shown().indexUnfinished);
}

TEST_F(IndexPassTest, ASkipLeavesTheRestWithoutAVectorAndShowsTheMapNotIndexed) {
  onReport = [&](int indexed) {
    if (indexed == 3) engine->progress().skipIndexing();
  };
  runSession();
  EXPECT_EQ(reported, (QList<int>{0, 1, 2, 3}));
  EXPECT_EQ(vectorCount(store, "c"), 4);
  EXPECT_FALSE(shown().indexing);
  EXPECT_TRUE(shown().indexUnfinished);
  EXPECT_FALSE(shown().indexFailed);
}

// The indexer stops for an analysis that takes the model as the third node is reported.
TEST_F(IndexPassTest, AnAnalysisTakingTheModelLeavesTheRestWithoutAVector) {
  std::optional<AiJobLease> lease;
  onReport = [&](int indexed) {
    if (indexed == 3) lease = std::move(std::get<AiJobGranted>(search.jobs.acquire(AiActivityKind::analysis, "other", "Analyse")).lease);
  };
  runSession();
  EXPECT_EQ(vectorCount(store, "c"), 4);
  EXPECT_TRUE(shown().indexUnfinished);
}

} // namespace
} // namespace corvane::test
