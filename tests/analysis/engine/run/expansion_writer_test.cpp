/*
 * Feeds hand-built outcomes to ExpansionWriter over a stored map "c" and compares the sheet, the
 * node attributes and the writer's own key table and events with what the outcome asked for.
 * Writers made in one test share the store but not the keys they have seen, so a second writer
 * plays a later run over the map the first one left. Writes are coroutines, and a test awaits one
 * before it looks at the sheet.
 */
#include "analysis/engine/run/expansion_writer.h"

#include "run_map_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The evidence path comes from the key: "app.m1" cites src/app.m1.cpp.
ProposedChild proposal(const QString& key, const QString& title) {
  return {.key = key, .kind = "layer", .title = title, .detail = "Does " + title, .evidence = {"src/" + key + ".cpp"}};
}

AnalysisRunNode runNode(const QString& key, const QString& parent, int level) {
  AnalysisRunNode node;
  node.key = key;
  node.parentKey = parent;
  node.level = level;
  return node;
}

class ExpansionWriterTest : public RunMapFixture {
 protected:
  // Each call builds a fresh writer. What an earlier writer knew reaches it through the map alone,
  // which the tests with "run-2" rely on.
  ExpansionWriter writerFor(const QString& runId) { return ExpansionWriter(store, histories.queue("c"), writerContext(runId)); }
  // The root's twelve proposals, of which the queue kept ten.
  NodeOutcome rootExpanded() {
    NodeOutcome outcome{.kind = NodeOutcome::Kind::expanded, .target = {.key = "root", .kind = "system", .title = "shop"}};
    for (int i = 1; i <= 12; ++i) outcome.proposals.push_back(proposal(QString("app.m%1").arg(i), QString("Module %1").arg(i)));
    for (int i = 1; i <= 10; ++i) outcome.children << runNode(QString("app.m%1").arg(i), "root", 1);
    // Set by hand as 12 proposed less 10 kept, not computed, so a test can change it without
    // touching the two lists.
    outcome.cut = 2;
    return outcome;
  }
  // Searches by analysis key because the ids of nodes the writer adds are not known beforehand.
  // Gives nullopt when no node on the sheet carries the key.
  std::optional<MapNode> byKey(const QString& key) {
    for (const MapNode& node : sheetNodes("c"))
      if (analysisKeyOf(node) == key) return node;
    return std::nullopt;
  }
  // nullopt stands both for a missing node and for a node without the attribute, so it shows that
  // a mark is gone where the node itself is known to exist.
  std::optional<QString> attribute(const QString& key, const QString& name) {
    const std::optional<MapNode> node = byKey(key);
    if (!node) return std::nullopt;
    for (const NodeAttribute& attribute : node->attributes)
      if (attribute.key == name) return attribute.value;
    return std::nullopt;
  }
  QStringList kindsOf(const QList<AnalysisRunEvent>& events) {
    QStringList kinds;
    for (const AnalysisRunEvent& event : events) kinds << event.kind;
    return kinds;
  }
};

TEST_F(ExpansionWriterTest, AnExpansionPutsTheKeptChildrenOnTheMapAndMarksTheCut) {
  ExpansionWriter writer = writerFor("run-1");
  awaitTask(writer.writeOutcome(rootExpanded()));

  ASSERT_FALSE(writer.mapGone());
  // The root that the fixture put there plus the ten kept children.
  EXPECT_EQ(sheetNodes("c").size(), 11);
  EXPECT_FALSE(byKey("app.m11")) << "cut children never reach the map";
  const std::optional<MapNode> first = byKey("app.m1");
  ASSERT_TRUE(first);
  // The parent is given as a node id: the outcome names the parent by its key "root", and the
  // writer turns that into "R".
  EXPECT_EQ(first->parentId, "R");
  EXPECT_EQ(first->text, "Module 1");
  EXPECT_EQ(attribute("app.m1", analysis_attribute::runId), "run-1");
  EXPECT_EQ(attribute("app.m1", analysis_attribute::runAt), kRunAt);
  EXPECT_EQ(attribute("root", analysis_attribute::truncated), "2");
  EXPECT_EQ(writer.nodeIdsByKey().value("app.m1"), first->id);
  EXPECT_EQ(writer.nodeIdsByKey().size(), 11);
  // The children come first and the root's truncated mark second; this one outcome counts as two
  // batches.
  EXPECT_EQ(kindsOf(writer.takeEvents()), QStringList({"nodesAdded", "marked"}));
  EXPECT_EQ(writer.batches(), 2);

  // Asked again with nothing cut, the mark goes; a node given up carries why, until answered.
  NodeOutcome again = rootExpanded();
  // The proposals and children are the same as before, so the missing cut is the one difference
  // and the sheet keeps its 11 nodes.
  again.cut = 0;
  awaitTask(writer.writeOutcome(again));
  EXPECT_EQ(attribute("root", analysis_attribute::truncated), std::nullopt);
  EXPECT_EQ(sheetNodes("c").size(), 11) << "a second merge adds nothing";

  NodeOutcome failed{.kind = NodeOutcome::Kind::failed, .target = {.key = "app.m2"}, .failure = ExpansionFailure::timeout};
  // While a retry is due the failure leaves no mark. The same outcome with willRetry off writes
  // the failure's name as the value, and a later leaf outcome for that key removes it.
  failed.willRetry = true;
  awaitTask(writer.writeOutcome(failed));
  EXPECT_EQ(attribute("app.m2", analysis_attribute::incomplete), std::nullopt) << "a retry is still to come";
  failed.willRetry = false;
  awaitTask(writer.writeOutcome(failed));
  EXPECT_EQ(attribute("app.m2", analysis_attribute::incomplete), "timeout");
  awaitTask(writer.writeOutcome(NodeOutcome{.kind = NodeOutcome::Kind::leaf, .target = {.key = "app.m2"}}));
  EXPECT_EQ(attribute("app.m2", analysis_attribute::incomplete), std::nullopt);
}

TEST_F(ExpansionWriterTest, KeysFollowTheirNodesAndAUserRenameStays) {
  ExpansionWriter first = writerFor("run-1");
  awaitTask(first.writeOutcome(rootExpanded()));
  const QString renamedId = first.nodeIdsByKey().value("app.m3");
  // Goes straight to the table, past the writer, so the second run meets a title that differs from
  // the proposed "Module 3".
  db().execute("UPDATE nodes SET node_text = 'Billing (mine)' WHERE id = ?", {renamedId});

  ExpansionWriter second = writerFor("run-2");
  // The root is known from the start, before this writer has written anything, while the children
  // become known once an outcome brings them up.
  EXPECT_TRUE(second.isStillOnMap("root"));
  EXPECT_FALSE(second.isStillOnMap("app.m3")) << "a key this session never saw has no node yet";
  // The merge matches by key: app.m3 keeps its node id and the user's text, and no second node is
  // made for the title "Module 3".
  awaitTask(second.writeOutcome(rootExpanded()));
  EXPECT_EQ(second.nodeIdsByKey().value("app.m3"), renamedId) << "found again under its key";
  EXPECT_EQ(byKey("app.m3")->text, "Billing (mine)");
  EXPECT_TRUE(second.isStillOnMap("app.m3"));
  EXPECT_TRUE(second.seenKeys().contains("app.m3"));
}

TEST_F(ExpansionWriterTest, AFailingBatchLeavesWhatWasWrittenBeforeAndAddsNothing) {
  ExpansionWriter writer = writerFor("run-1");
  awaitTask(writer.writeOutcome(rootExpanded()));
  const qsizetype before = sheetNodes("c").size();
  // Lets the first outcome through and makes the next insert into ai_contributions abort, so the
  // failure comes from inside the database during the write.
  db().execute("CREATE TRIGGER refuse BEFORE INSERT ON ai_contributions BEGIN SELECT RAISE(ABORT, 'refused'); END");
  NodeOutcome child{.kind = NodeOutcome::Kind::expanded, .target = {.key = "app.m1"}};
  child.proposals = {proposal("app.m1.x", "X")};
  child.children = {runNode("app.m1.x", "app.m1", 2)};
  EXPECT_ANY_THROW(awaitTask(writer.writeOutcome(child)));
  // Still the 11 nodes of the first outcome: the child of the failing batch leaves no trace, and
  // app.m10 from the earlier one stays.
  EXPECT_EQ(sheetNodes("c").size(), before);
  EXPECT_FALSE(byKey("app.m1.x"));
  EXPECT_TRUE(byKey("app.m10"));
}

TEST_F(ExpansionWriterTest, AMapDeletedUnderTheRunIsGoneAndNothingIsWritten) {
  ExpansionWriter writer = writerFor("run-1");
  // The map goes after the writer is built and before its first write, so the writer has to find
  // out while writing. It reports this through mapGone and does not throw.
  store.deleteMap("c");
  awaitTask(writer.writeOutcome(rootExpanded()));
  EXPECT_TRUE(writer.mapGone());
  EXPECT_EQ(writer.batches(), 0);
  EXPECT_EQ(awaitTask(writer.stalePass(true, {}, {})), std::nullopt);
  EXPECT_EQ(count("nodes", "map_id = 'c'"), 0);
}

TEST_F(ExpansionWriterTest, TheStalePassMarksWhatARunNoLongerFound) {
  ExpansionWriter first = writerFor("run-1");
  awaitTask(first.writeOutcome(rootExpanded()));
  // The next run gives the root only eight of its ten modules again.
  ExpansionWriter second = writerFor("run-2");
  NodeOutcome fewer = rootExpanded();
  // Both lists keep app.m1 to app.m8, which leaves app.m9 and app.m10 on the map without this run
  // having found them.
  fewer.proposals.resize(8);
  fewer.children.resize(8);
  fewer.cut = 0;
  awaitTask(second.writeOutcome(fewer));
  // Takes out the events of the write, so that the last check sees those of the stale pass alone.
  second.takeEvents();
  const std::optional<StalePassResult> result = awaitTask(second.stalePass(true, {"root"}, {"root"}));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->marked.size(), 2);
  // The value is the run's start time, not its id. Both writers here carry the same kRunAt.
  EXPECT_EQ(attribute("app.m9", analysis_attribute::stale), kRunAt);
  EXPECT_EQ(attribute("app.m1", analysis_attribute::stale), std::nullopt);
  // One event for each of the two stale nodes.
  EXPECT_EQ(kindsOf(second.takeEvents()), QStringList({"marked", "marked"}));
}

} // namespace
} // namespace corvane::test
