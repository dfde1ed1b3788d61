/*
 * Checks that RunNodeWriter completes the nodes it journals with map node ids and evidence stamps
 * obtained through callbacks, and that it turns itself off once the map is gone. The fixture backs
 * the callbacks with two tables and a counter, which a test fills before writing and reads
 * afterwards. Errors with another cause must pass through to the caller and leave the writer on.
 */
#include "analysis/engine/run/run_node_writer.h"

#include "app/log/errors.h"
#include "journal_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

class RunNodeWriterTest : public JournalFixture {
 protected:
  // The callbacks hold the fixture and look into its tables at the time of the call, so the writer
  // must not outlive the fixture. A key that is not in the tables gives no map node id and an
  // empty set of stamps.
  RunNodeWriter writerOf(const QString& runId) {
    return RunNodeWriter(store, journal, runId, QStringLiteral("m1"),
                         {.mapNodeIdOf = [this](const QString& key) { return mapNodes.value(key); },
                          .stampsOf = [this](const QString& key) { return stamps.value(key); },
                          .onMapGone = [this] { ++mapGoneCalls; }});
  }

  QHash<QString, std::optional<QString>> mapNodes;
  QHash<QString, EvidenceStamps> stamps;
  // Shared by the two tests below, which differ in how the map is removed and thus in what the
  // writer runs into.
  void expectStopsWhenTheMapGoes(const std::function<void()>& removeTheMap);

  int mapGoneCalls = 0;
};

TEST_F(RunNodeWriterTest, FillsInTheMapNodesAndStampsTheEngineRecorded) {
  // The tables cover different keys on purpose: the root has both an id and stamps, "a" has just
  // an id, and "b" has stamps in the table that compete with its own.
  mapNodes = {{"root", QString("n-root")}, {"a", QString("n-a")}};
  stamps = {{"root", {{"src/a.cpp", {12, 34}}}}, {"b", {{"src/b.cpp", {5, 6}}}}};
  RunNodeWriter writer = writerOf("r1");
  ASSERT_TRUE(writer.insertRun(runOf("r1"), rootNode()));

  AnalysisRunNode root = rootNode();
  root.status = AnalysisNodeStatus::expanded;
  root.attempts = 1;
  AnalysisRunNode b = childOf("root", "b", 1);
  b.mapNodeId = QString("n-b-own");  // its own values stay
  b.evidenceStamps = {{"own.cpp", {1, 1}}};
  // The 40 is the number of bytes read, which turns up in the run's row below.
  ASSERT_TRUE(writer.recordExpansion({root, {childOf("root", "a", 1), b}, 40, true}));

  const std::optional<AnalysisRunSnapshot> snapshot = writer.readRun();
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->nodes.size(), 3);
  EXPECT_EQ(snapshot->nodes[0].mapNodeId, "n-root");
  EXPECT_EQ(snapshot->nodes[0].evidenceStamps, stamps["root"]);
  EXPECT_EQ(snapshot->nodes[1].mapNodeId, "n-a");
  // Nothing was recorded for "a", so its stamps stay empty and the write still succeeds.
  EXPECT_TRUE(snapshot->nodes[1].evidenceStamps.isEmpty());
  EXPECT_EQ(snapshot->nodes[2].mapNodeId, "n-b-own");
  // The stamps of own.cpp, not those of src/b.cpp from the table: a lookup fills gaps and does not
  // replace what a node brings along.
  EXPECT_EQ(snapshot->nodes[2].evidenceStamps, b.evidenceStamps);
  EXPECT_EQ(snapshot->run.bytesRead, 40);
  EXPECT_EQ(mapGoneCalls, 0);
}

// Once the map is gone every later write is refused without touching the journal, and the
// engine hears of it once.
void RunNodeWriterTest::expectStopsWhenTheMapGoes(const std::function<void()>& removeTheMap) {
  RunNodeWriter writer = writerOf("r1");
  // The run has to be journalled while its map still exists; otherwise the refusals below would
  // prove nothing about the map going away.
  ASSERT_TRUE(writer.insertRun(runOf("r1"), rootNode()));
  removeTheMap();
  // Taken after the removal, because deleting the map can take journal rows with it.
  const auto before = journalRows();

  // This write is the one that discovers the loss and calls onMapGone. The calls after it find the
  // writer disabled, so the counter stays at 1.
  EXPECT_FALSE(writer.recordExpansion({rootNode(), {childOf("root", "a", 1)}, 10, true}));
  EXPECT_TRUE(writer.disabled());
  EXPECT_FALSE(writer.recordDigest("d", 1));
  EXPECT_FALSE(writer.endRun(AnalysisRunState::cancelled, false, std::nullopt));
  EXPECT_FALSE(writer.appendEvents({AnalysisRunEvent{.kind = "resumed"}}));
  EXPECT_EQ(writer.readRun(), std::nullopt);
  EXPECT_EQ(mapGoneCalls, 1);
  EXPECT_EQ(journalRows(), before) << "no row after the map went";
}

TEST_F(RunNodeWriterTest, AMapRowDeletedUnderTheRunStopsTheWriter) {
  // Foreign keys are off: the journal's own check is all that keeps rows from outliving the map.
  expectStopsWhenTheMapGoes([&] { db().execute("DELETE FROM maps WHERE id = 'm1'"); });
}

TEST_F(RunNodeWriterTest, AMapDeletedWithItsRunsStopsTheWriter) {
  // The run is gone too: a state error of another kind, told apart by asking for the map.
  expectStopsWhenTheMapGoes([&] { store.deleteMap("m1"); });
}

TEST_F(RunNodeWriterTest, OtherFailuresReachTheCallerAndKeepTheWriterOn) {
  // No run of this id was inserted, but map "m1" is there, so the state error is not taken for a
  // lost map and reaches the caller.
  RunNodeWriter writer = writerOf("missing");
  EXPECT_THROW(writer.recordDigest("d", 1), StateError);
  EXPECT_FALSE(writer.disabled());
  EXPECT_EQ(mapGoneCalls, 0);
  // An error of another type thrown inside guard comes out unchanged and does not disable the
  // writer either.
  EXPECT_THROW(writer.guard([] { throw ArgumentError("bad"); }), ArgumentError);
  EXPECT_FALSE(writer.disabled());
}

} // namespace
} // namespace corvane::test
