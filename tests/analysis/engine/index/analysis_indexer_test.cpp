#include "commands_fixture.h"
#include "index_fixture.h"
#include "model/commands/rename_node_command.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Map "m1" of three sheets (three nodes each) beside the fixture's map "m".
class AnalysisIndexerTest : public CommandsFixture {
 protected:
  AnalysisIndexerTest() { store.insertMapDocument(threeSheetDocument()); }

  int vectorCount(const QString& mapId) { return test::vectorCount(store, mapId); }
  void addNode(const QString& id, const QString& mapId, const QString& sheetId, const QString& text) {
    db().execute(QStringLiteral("INSERT INTO nodes (id, map_id, sheet_id, node_text, created_at, modified_at) VALUES (?, ?, ?, ?, 1, 1)"),
                 {id, mapId, sheetId, text});
  }

  AnalysisIndexResult index(const QString& mapId, IndexProgress report = {}, IndexCancelCheck cancelled = {}) {
    return awaitTask(indexer.indexMap(mapId, std::move(report), std::move(cancelled)));
  }

  SearchIndexing search{store, histories};
  AnalysisIndexer& indexer = search.indexer;
  EmbeddingProgressNotifier& progress = search.progress;
  AiJobRegistry& jobs = search.jobs;
  SealedSettings& sealed = search.sealed;
  QList<std::shared_ptr<RecordingEmbedder>>& embedders = search.embedders;
};

TEST_F(AnalysisIndexerTest, APassEmbedsOnlyTheNodesWithoutAVectorUntilTheModelChanges) {
  const AnalysisIndexResult first = index("m1");
  EXPECT_EQ(first, (AnalysisIndexResult{AnalysisIndexEnd::done, 9, 9}));
  EXPECT_EQ(vectorCount("m1"), 9) << "every node of every sheet";
  EXPECT_EQ(vectorCount("m"), 0) << "another map is left alone";
  EXPECT_EQ(sealed.map()["ai_embedding_index"], "local-hash-384:1");
  // Sheet by sheet in display order.
  const QStringList texts = embedders.front()->texts();
  ASSERT_EQ(texts.size(), 9);
  QStringList sheets;
  for (const QString& text : texts) sheets << text.section(u'-', 1, 1);
  QStringList inOrder = sheets;
  std::sort(inOrder.begin(), inOrder.end());
  EXPECT_EQ(sheets, inOrder);

  history("m1").push(std::make_shared<RenameNodeCommand>(store, stored("m1-s1-b-first"), QStringLiteral("Renamed")));
  ASSERT_TRUE(waitUntil([&] { return vectorCount("m1") == 8; }));
  EXPECT_EQ(index("m1"), (AnalysisIndexResult{AnalysisIndexEnd::done, 1, 1}));
  ASSERT_EQ(embedders.back()->texts().size(), 1);
  EXPECT_TRUE(embedders.back()->texts().front().startsWith("Renamed"));
  EXPECT_EQ(vectorCount("m1"), 9);
  EXPECT_EQ(index("m1"), (AnalysisIndexResult{AnalysisIndexEnd::done, 0, 0})) << "nothing left to embed";

  // Vectors of another model are stale: all of them go and come back.
  awaitTask(sealed.tracked.writeKeyTracked("ai_embedding_index", "all-minilm-l6-v2:2"));
  EXPECT_EQ(index("m1"), (AnalysisIndexResult{AnalysisIndexEnd::done, 9, 9}));
  EXPECT_EQ(vectorCount("m1"), 9);
  EXPECT_EQ(sealed.map()["ai_embedding_index"], "local-hash-384:1");
}

TEST_F(AnalysisIndexerTest, ARequestWhileTheMapIsIndexedGetsTheSameAnswerAfterOneMorePass) {
  std::optional<QCoro::Task<AnalysisIndexResult>> second;
  int reports = 0;
  const AnalysisIndexResult first = index("m1", [&](int, int) {
    if (++reports != 3) return;
    // A node written meanwhile, then the map asked for again: the job goes over it once more.
    addNode("late", "m1", "m1-s2", "Late node");
    second.emplace(indexer.indexMap("m1"));
  });
  ASSERT_TRUE(second);
  EXPECT_EQ(awaitTask(std::move(*second)), first);
  EXPECT_EQ(first, (AnalysisIndexResult{AnalysisIndexEnd::done, 10, 10}));
  EXPECT_EQ(embedders.size(), 2) << "two passes of one job";
  EXPECT_EQ(embedders.back()->texts(), QStringList{"Late node"});
  EXPECT_EQ(vectorCount("m1"), 10);
  EXPECT_FALSE(indexer.isIndexing("m1"));
  // The job is forgotten: the next request is a job of its own.
  EXPECT_EQ(index("m1"), (AnalysisIndexResult{AnalysisIndexEnd::done, 0, 0}));
}

// Each way a job is stopped, set as the third node is reported: the nodes after the one then
// being embedded stay without a vector.
TEST_F(AnalysisIndexerTest, EveryCancelStopsTheJobAtItsNextNode) {
  struct Case {
    const char* name;
    std::function<void(bool& callerCancelled, std::optional<AiJobLease>& lease)> cancel;
  };
  const QList<Case> cases{
      {"the caller's check", [](bool& cancelled, auto&) { cancelled = true; }},
      {"an analysis takes the model",
       [this](bool&, std::optional<AiJobLease>& lease) {
         lease = std::move(std::get<AiJobGranted>(jobs.acquire(AiActivityKind::analysis, "other", "Analyse")).lease);
       }},
      {"the user cancels the shared progress", [this](bool&, auto&) { progress.requestStop(); }},
      // Last: nothing is indexed after it.
      {"the indexer is disposed", [this](bool&, auto&) { indexer.dispose(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db().execute("UPDATE nodes SET embedding = NULL");
    bool callerCancelled = false;
    std::optional<AiJobLease> lease;
    QList<int> reported;
    const AnalysisIndexResult result = index(
        "m1",
        [&](int done, int) {
          reported << done;
          if (done == 3) c.cancel(callerCancelled, lease);
        },
        [&] { return callerCancelled; });
    EXPECT_EQ(result, (AnalysisIndexResult{AnalysisIndexEnd::skipped, 3, 9}));
    EXPECT_EQ(reported, (QList<int>{0, 1, 2, 3}));
    ASSERT_TRUE(waitUntil([&] { return histories.queue("m1").isIdle(); }));
    // The node already sent to the worker when the cancel came is stored; nothing after it.
    EXPECT_EQ(vectorCount("m1"), 4);
    EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::canceled) << "the job showed there and was skipped";
  }
}

TEST_F(AnalysisIndexerTest, TheSharedProgressIsTakenOnlyWhenFreeAndTouchedOnlyWhileTheJobHoldsIt) {
  // Free: the job shows its count there and ends it ready.
  QList<int> shownDone;
  QObject::connect(&progress, &EmbeddingProgressNotifier::changed, [&] {
    if (progress.value().phase == EmbeddingTaskPhase::indexing) shownDone << progress.value().done;
  });
  EXPECT_EQ(index("m1").end, AnalysisIndexEnd::done);
  EXPECT_EQ(shownDone, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::done);
  EXPECT_EQ(progress.value().message, QStringLiteral("Semantic index ready"));

  // A search holding it keeps it: the job indexes without showing.
  db().execute("UPDATE nodes SET embedding = NULL");
  const EmbeddingProgressToken search = progress.start(4);
  progress.indexing(1, 4);
  const EmbeddingProgress held = progress.value();
  EXPECT_EQ(index("m1"), (AnalysisIndexResult{AnalysisIndexEnd::done, 9, 9}));
  EXPECT_EQ(progress.holder(), search);
  EXPECT_EQ(progress.value(), held);

  // A search that starts while the job shows takes it over; the job stops touching it.
  progress.idle();
  db().execute("UPDATE nodes SET embedding = NULL");
  EXPECT_EQ(index("m1",
                  [&](int done, int) {
                    if (done == 2) progress.start(7);
                  })
                .end,
            AnalysisIndexEnd::done);
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::preparing);
  EXPECT_EQ(progress.value().total, 7);
}

TEST_F(AnalysisIndexerTest, AFailureEndsTheJobFailedOrReachesTheCaller) {
  search.embedderLoads = false;
  EXPECT_EQ(index("m1"), (AnalysisIndexResult{AnalysisIndexEnd::failed, 0, 9}));
  EXPECT_EQ(vectorCount("m1"), 0);
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::error);
  EXPECT_EQ(progress.value().error, QStringLiteral("Indexing for search failed"));
  // Already cancelled before it starts: nothing read, nothing shown.
  progress.idle();
  EXPECT_EQ(index("m1", {}, [] { return true; }), (AnalysisIndexResult{AnalysisIndexEnd::skipped, 0, 0}));
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::idle);

  // A failure around the pass reaches the caller, and the job is forgotten.
  search.queueFails = true;
  EXPECT_THROW(index("m1"), std::runtime_error);
  EXPECT_FALSE(indexer.isIndexing("m1"));
  search.queueFails = false;
  search.embedderLoads = true;
  EXPECT_EQ(index("m1"), (AnalysisIndexResult{AnalysisIndexEnd::done, 9, 9}));
}

} // namespace
} // namespace corvane::test
