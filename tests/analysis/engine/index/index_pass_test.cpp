/*
 * Runs a session of the shop's run with the engine's index hooks wired to the application's
 * indexer, then checks which nodes hold a vector and how the pass was reported. The constructor
 * writes the extra sheet and installs the hooks through adjustSetup; runSession then starts the
 * engine and waits for the run, the index pass and the database queue in that order. A test steps
 * into a running pass through onReport, which is called from inside the progress hook. Whatever
 * the hooks see is gathered in reported, totals and ends.
 */
#include "index_fixture.h"
#include "shop_run_fixture.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The search indexing that follows a session of the shop's run, on the application's indexer.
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
        return search.indexer.indexMap(std::move(mapId), std::move(progress), std::move(cancelled));
      };
      // Calls onReport in the middle of the pass, so a close, a skip or a lost model lands at an
      // exact node count and not at a moment that depends on timing.
      setup.indexProgress = [this](int indexed, int total) {
        reported << indexed;
        totals << total;
        if (onReport) onReport(indexed);
      };
      setup.indexEnded = [this](AnalysisIndexEnd end) { ends << end; };
    };
  }

  // Runs the session and waits for its index pass.
  void runSession() {
    engine = engineOf(limitsOf(3, 10));
    const RunOutcome outcome = awaitTask(engine->start());
    ASSERT_EQ(outcome.state, AnalysisRunState::finished);
    ASSERT_TRUE(waitUntil([&] { return engine->indexPassDone().isFinished(); }));
    // The vectors are written through the map's work queue and counted straight from the store, so
    // a count taken before the queue is idle could come out short.
    ASSERT_TRUE(waitUntil([&] { return histories.queue("c").isIdle() && !search.indexer.isIndexing("c"); }));
  }

  int nodeCount() { return int(count("nodes", "map_id = 'c'")); }

  SearchIndexing search{store, histories};
  // Kept after runSession so that tests can read its progress. Declared after search, it is
  // destroyed first, while the indexer its hooks call still exists.
  std::unique_ptr<AnalysisRunEngine> engine;
  QList<int> reported;
  QList<int> totals;
  QList<AnalysisIndexEnd> ends;
  std::function<void(int indexed)> onReport;
};

TEST_F(IndexPassTest, AfterASessionEveryNodeOfEverySheetHoldsAVector) {
  runSession();
  const int nodes = nodeCount();
  EXPECT_EQ(nodes, 14 + 2);
  EXPECT_EQ(vectorCount(store, "c"), nodes);
  QList<int> expected;
  // One report more than there are nodes: a 0 before the first, then one for each, so 16 nodes
  // give 0 to 16.
  for (int i = 0; i <= nodes; ++i) expected << i;
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(totals.value(0), nodes);
  EXPECT_EQ(ends, QList<AnalysisIndexEnd>{AnalysisIndexEnd::done});
  EXPECT_EQ(search.progress.value().message, QStringLiteral("Semantic index ready"));
}

// Closing the engine or skipping the indexing as the third node is reported: the nodes after the
// one then on the worker stay without a vector; only a skip tells the progress the pass ended.
TEST_F(IndexPassTest, ACloseLeavesTheRestWithoutAVectorAndShowsNoEnd) {
  onReport = [&](int indexed) {
    if (indexed == 3) engine->close();
  };
  runSession();
  EXPECT_EQ(reported, (QList<int>{0, 1, 2, 3}));
  // The fourth node was already being embedded when the third was reported: its vector is still
  // stored, but no report of 4 follows.
  EXPECT_EQ(vectorCount(store, "c"), 4);
  EXPECT_TRUE(ends.isEmpty());
  EXPECT_TRUE(engine->progress().progress().indexing) << "a closed engine's panel hears no end";
}

// The run panel's Skip.
TEST_F(IndexPassTest, ASkipLeavesTheRestWithoutAVectorAndEndsSkipped) {
  onReport = [&](int indexed) {
    if (indexed == 3) engine->progress().skipIndexing();
  };
  runSession();
  EXPECT_EQ(reported, (QList<int>{0, 1, 2, 3}));
  EXPECT_EQ(vectorCount(store, "c"), 4);
  EXPECT_EQ(ends, QList<AnalysisIndexEnd>{AnalysisIndexEnd::skipped});
  EXPECT_FALSE(engine->progress().progress().indexing);
  EXPECT_TRUE(engine->progress().progress().indexUnfinished);
}

// Nobody presses Skip here: a job for another map takes the model, and the pass ends as skipped
// and unfinished. The lease is declared outside the callback so that it is held beyond the report
// that took it.
TEST_F(IndexPassTest, AnAnalysisTakingTheModelLeavesTheRestWithoutAVector) {
  std::optional<AiJobLease> lease;
  onReport = [&](int indexed) {
    if (indexed == 3) lease = std::move(std::get<AiJobGranted>(search.jobs.acquire(AiActivityKind::analysis, "other", "Analyse")).lease);
  };
  runSession();
  EXPECT_EQ(vectorCount(store, "c"), 4);
  EXPECT_EQ(ends, QList<AnalysisIndexEnd>{AnalysisIndexEnd::skipped});
  EXPECT_TRUE(engine->progress().progress().indexUnfinished);
}

TEST_F(IndexPassTest, APassThatThrowsEndsFailedAndOneNotAskedForNeverRuns) {
  adjustSetup = [this](AnalysisEngineSetup& setup) {
    // The co_return makes this lambda a coroutine, so the exception reaches the engine through the
    // awaited task and not out of the call itself.
    setup.indexMap = [](QString, IndexProgress, IndexCancelCheck) -> QCoro::Task<AnalysisIndexResult> {
      throw std::runtime_error("the index is unreadable");
      co_return AnalysisIndexResult{};
    };
    setup.indexEnded = [this](AnalysisIndexEnd end) { ends << end; };
  };
  runSession();
  EXPECT_EQ(ends, QList<AnalysisIndexEnd>{AnalysisIndexEnd::failed});

  // Skipped before the session ends: no pass at all.
  adjustSetup = [this](AnalysisEngineSetup& setup) {
    setup.indexMap = [this](QString mapId, IndexProgress progress, IndexCancelCheck cancelled) {
      return search.indexer.indexMap(std::move(mapId), std::move(progress), std::move(cancelled));
    };
  };
  db().execute("DELETE FROM analysis_runs");
  engine = engineOf(limitsOf(3, 10));
  engine->skipIndexing();
  awaitTask(engine->start());
  // Checked without waiting: with the indexing skipped beforehand, the future is already finished
  // once start is done.
  EXPECT_TRUE(engine->indexPassDone().isFinished());
  // Zero covers both sessions, since the first pass threw before it reached the indexer.
  EXPECT_EQ(vectorCount(store, "c"), 0);
}

} // namespace
} // namespace corvane::test
