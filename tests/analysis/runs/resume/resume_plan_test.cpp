/*
 * Builds resume plans from a stored map and run, then checks what they say and what follows from
 * them. Most tests store map "m2" and run "run-1", build the plan from the store and pass it on,
 * either to the engine's shorter plan or to the removal of unrecorded nodes, which runs through a
 * queue on the same store. Two tests leave that path: the deep branch is judged on a document
 * grown in memory, and the limits come from a plan filled by hand.
 */
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/resume/resume_limits.h"
#include "analysis/runs/resume/resume_plan.h"
#include "analysis/runs/resume/unrecorded_nodes.h"
#include "model/commands/database_work_queue.h"
#include "resume_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::test {
namespace {

using Status = AnalysisNodeStatus;

class ResumePlanTest : public ResumeFixture {};

TEST_F(ResumePlanTest, FindsEachRunNodeOnTheSheetAndTheOpenNodesTheUserDeleted) {
  // The copies of a key: the first one stands for it, unless a later one was written by this run.
  storeMap({written("A1", "m2-root", "a.1"), written("A2", "m2-root", "a.2"), written("A4", "m2-root", "a.4"),
            written("A5", "m2-root", "a.5"), written("D1", "m2-root", "a.6", "other"), written("D2", "m2-root", "a.6"),
            written("E1", "m2-root", "a.7"), written("E2", "m2-root", "a.7", "other")});
  storeRun({runNode("a.1", 1, Status::expanded, "A1"), runNode("a.2", 1, Status::pending, "A2"),
            runNode("a.3", 1, Status::pending, "A3"),  // the user deleted its node
            runNode("a.4", 1, Status::failed, "A4"), runNode("a.5", 1, Status::pending, "copied-away"),
            runNode("a.6", 1, Status::expanded, "gone-6"), runNode("a.7", 1, Status::expanded, "gone-7"),
            runNode("a.1.1", 2, Status::pending, std::nullopt),  // at the depth limit, never written
            runNode("a.1.2", 2, Status::pending, "A12")});       // at the depth limit, its node gone
  journal.appendEvents("run-1", {reanalysisEvent({"run-0"}, true), resumedEvent(), reanalysisEvent({"run-a", "run-b"}, false)});

  const std::optional<RunResumePlan> plan = buildResumePlan(store, "run-1");
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->mapExists);
  EXPECT_TRUE(plan->sheetExists);
  EXPECT_EQ(plan->sheetRootNodeId, "m2-root");
  EXPECT_EQ(plan->runAt, kRunAt);
  ASSERT_TRUE(plan->rootRunNode());
  EXPECT_EQ(plan->rootRunNode()->key, "root");
  // A key found on the sheet wins over the id the journal recorded: a.5 gives A5, not
  // "copied-away". a.6 gives D2 because D1 was written by run "other". a.3 and a.1.2 match no
  // node, so they keep their recorded ids A3 and A12 although those nodes are gone.
  const QHash<QString, QString> expected{{"root", "m2-root"}, {"a.1", "A1"}, {"a.2", "A2"}, {"a.3", "A3"}, {"a.4", "A4"},
                                         {"a.5", "A5"},       {"a.6", "D2"}, {"a.7", "E1"}, {"a.1.2", "A12"}};
  EXPECT_EQ(plan->nodeIdsByKey, expected) << "a node without any id is left out";
  // Open means pending or failed above the maximum level. storeRun sets that level to 2, so the
  // pending a.1.1 and a.1.2 do not count.
  EXPECT_EQ(plan->openKeys(), QStringList({"a.2", "a.3", "a.4", "a.5"}));
  // a.5 is not among the deleted although its recorded id is missing from the sheet too, because
  // its key still leads to A5.
  EXPECT_EQ(plan->deletedPendingKeys(), QStringList({"a.3"}));
  EXPECT_EQ(plan->pendingCount(), 3);
  ASSERT_TRUE(plan->reanalysis);
  EXPECT_EQ(*plan->reanalysis, (ReanalysisRecord{{"run-a", "run-b"}, false})) << "the last reanalysis event";
  EXPECT_TRUE(plan->unrecordedNodes.isEmpty());

  const ResumePlan engine = plan->forEngine();
  EXPECT_EQ(engine.runAt, kRunAt);
  EXPECT_EQ(engine.nodeIdsByKey, expected);
  // The open keys without the deleted a.3, which has no node on the sheet to carry on from.
  EXPECT_EQ(engine.incompleteKeys, QStringList({"a.2", "a.4", "a.5"}));
  // The root and the nine nodes given to storeRun, those at the depth limit included.
  EXPECT_EQ(engine.nodeCount, 10);
}

TEST_F(ResumePlanTest, SaysWhenTheRunTheMapOrTheSheetIsGone) {
  EXPECT_FALSE(buildResumePlan(store, "unknown"));

  storeMap({written("A1", "m2-root", "a.1")});
  storeRun({runNode("a.1", 1, Status::pending, "A1")});
  db().execute("DELETE FROM sheets WHERE id = 'm2-s'");
  std::optional<RunResumePlan> plan = buildResumePlan(store, "run-1");
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->mapExists);
  EXPECT_FALSE(plan->sheetExists);
  EXPECT_EQ(plan->nodeIdsByKey, (QHash<QString, QString>{{"root", "m2-root"}, {"a.1", "A1"}})) << "the nodes' own ids";
  EXPECT_EQ(plan->forEngine().runAt, analysisTimestamp(plan->run().startedAt)) << "no root to read the run-at from";

  // An unknown run gives no plan at all, while a run whose map is gone still gives one, with both
  // flags false.
  db().execute("DELETE FROM maps WHERE id = 'm2'");
  plan = buildResumePlan(store, "run-1");
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->mapExists);
  EXPECT_FALSE(plan->sheetExists);
}

TEST_F(ResumePlanTest, TakesOffTheMapOnlyUnrecordedNodesThatHoldNothingOfTheUsers) {
  // Branches under the root, each an unrecorded node "<case>" (a key the journal lacks), most with
  // an unrecorded child "<case>.c" just as the analysis wrote it.
  struct Case {
    const char* name;
    std::function<void(MapNode&)> change;
    bool removed;
  };
  // written() appends the key first and the hash last, so removeFirst takes off the key and
  // removeLast the hash. A missing key does not hold a node; a missing hash does, unless the
  // journal has one. "chat" and "stack owned" change nothing here: the chat row and the second
  // event stored below hold them.
  const Case cases[] = {
      {"clean", [](MapNode&) {}, true},
      {"keyless", [](MapNode& node) { node.attributes.removeFirst(); }, true},
      {"note", [](MapNode& node) { node.noteHtml = "<p>ask Ann</p>"; }, false},
      {"renamed", [](MapNode& node) { node.text = "Mine now"; }, false},
      {"manual", [](MapNode& node) { node.attributes << NodeAttribute{analysis_attribute::manual, "1"}; }, false},
      {"owner", [](MapNode& node) { node.attributes << NodeAttribute{"owner", "Ann"}; }, false},
      {"unhashed", [](MapNode& node) { node.attributes.removeLast(); }, false},
      {"hashed in the journal", [](MapNode& node) { node.attributes.removeLast(); }, true},
      {"chat", [](MapNode&) {}, false},
      {"stack owned", [](MapNode&) {}, false},
  };
  QList<MapNode> nodes;
  QSet<QString> expected;
  for (const Case& c : cases) {
    const QString id = c.name;
    MapNode node = written(id, "m2-root", "u." + id);
    c.change(node);
    nodes << node << written(id + ".c", id, "u." + id + ".c");
    expected << id + ".c";  // the child's own branch is clean either way
    if (c.removed) expected << id;
  }
  // An unrecorded node with an unrecorded child and a recorded one stays; so does another run's.
  nodes << written("mixed", "m2-root", "u.mixed") << written("mixed.c", "mixed", "u.mixed.c")
        << written("A8", "mixed", "a.8") << written("theirs", "m2-root", "u.theirs", "other");
  // mixed stays because the recorded A8 hangs below it, but its other child is judged by itself
  // and goes.
  expected << "mixed.c";
  storeMap(nodes);
  storeRun({runNode("a.8", 1, Status::expanded, "A8")});
  addChatMessage("chat");
  // The first event's key "u.hashed" differs from the key on the node, "u.hashed in the journal",
  // so the hash is found by the node's id. The second event carries a matching hash as well, yet
  // its last argument, true, keeps its node on the map.
  journal.appendEvents("run-1", {nodesAddedEvent("root", "m2-root", {{"u.hashed", "hashed in the journal", hashOf("Written")}}, {}, {}),
                                 nodesAddedEvent("root", "m2-root", {{"u.stack", "stack owned", hashOf("Written")}}, {}, {}, true)});

  const std::optional<RunResumePlan> plan = buildResumePlan(store, "run-1");
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->unrecordedNodes, expected);

  DatabaseWorkQueue queue(store);
  const qint64 before = count("nodes", "map_id = 'm2'");
  const QList<RemovedBranchRows> removed = awaitTask(removeUnrecordedNodes(store, queue, *plan));
  // 14 nodes go in 11 branches: "clean", "keyless" and "hashed in the journal" take their child
  // along (3), the 7 kept cases lose just the child, and mixed.c goes alone.
  EXPECT_EQ(removed.size(), 11) << "each topmost node once, its child with it";
  EXPECT_EQ(removedNodeCount(removed), expected.size());
  EXPECT_EQ(count("nodes", "map_id = 'm2'"), before - expected.size());
  for (const QString& id : expected) EXPECT_EQ(count("nodes", "id = ?", {id}), 0) << id.toStdString();
  EXPECT_EQ(count("nodes", "id IN ('mixed', 'A8', 'theirs', 'note', 'm2-root')"), 5);
}

TEST_F(ResumePlanTest, ReadsTheParentsOfManyUnrecordedNodesInSlicesOfFourHundred) {
  QList<MapNode> nodes;
  // Without a key these nodes still carry the run's id and the hash of their text, which is enough
  // to make them removable.
  for (int i = 0; i < 450; ++i) nodes << written(QStringLiteral("u%1").arg(i, 3, 10, QChar(u'0')), "m2-root", std::nullopt);
  nodes << written("u000.c", "u000", std::nullopt);  // goes with its parent's branch
  storeMap(nodes);
  storeRun({});
  const std::optional<RunResumePlan> plan = buildResumePlan(store, "run-1");
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->unrecordedNodes.size(), 451);

  DatabaseWorkQueue queue(store);
  QList<RemovedBranchRows> removed;
  const QStringList statements = statementsOf([&] { removed = awaitTask(removeUnrecordedNodes(store, queue, *plan)); });
  QList<qsizetype> slices;
  // The statement has one placeholder for each id it asks for, so the question marks give the size
  // of the slice: 451 nodes, u000.c among them, make 400 and then 51.
  for (const QString& statement : statements)
    if (statement.startsWith("SELECT id, parent_id FROM nodes WHERE id IN (")) slices << statement.count(u'?');
  EXPECT_EQ(slices, (QList<qsizetype>{400, 51}));
  EXPECT_EQ(removed.size(), 450);
  EXPECT_EQ(removedNodeCount(removed), 451);
  EXPECT_EQ(count("nodes", "map_id = 'm2'"), 1) << "only the root is left";
}

TEST_F(ResumePlanTest, JudgesABranchDeeperThanAnyStackOnce) {
  storeMap({});
  storeRun({});
  MapDocument document = store.loadMapDocument("m2");
  const int depth = 50'000;
  // One chain under the root, each node the child of the one before, added to the loaded document
  // and not to the store. A walk that recursed per level would need 50,000 nested calls.
  for (int i = 0; i < depth; ++i) document.nodes << written(QString::number(i), i == 0 ? QString("m2-root") : QString::number(i - 1), std::nullopt);
  const AnalysisRunSnapshot run = *journal.readRun("run-1");
  EXPECT_EQ(unrecordedRemovableNodes(store, journal, document, "m2-s", "m2-root", run).size(), depth);

  document.nodes.last().noteHtml = "<p>the deepest is mine</p>";
  // The note sits below the other 49,999 nodes, so it holds the whole chain: removing an ancestor
  // would take it along.
  EXPECT_TRUE(unrecordedRemovableNodes(store, journal, document, "m2-s", "m2-root", run).isEmpty());

  // Parents that name each other (a damaged map) keep their nodes, and the walk ends.
  MapDocument looped = store.loadMapDocument("m2");
  looped.nodes << written("x", "y", std::nullopt) << written("y", "x", std::nullopt) << written("z", "m2-root", std::nullopt);
  EXPECT_EQ(unrecordedRemovableNodes(store, journal, looped, "m2-s", "m2-root", run), QSet<QString>{"z"});
}

TEST_F(ResumePlanTest, CarriesOnWithTheStoredLimitsAndTwiceTheReadAfterAReadLimit) {
  struct Case {
    const char* name;
    std::optional<AnalysisStopReason> stop;
    std::optional<qint64> storedBudget;
    qint64 bytesRead;
    std::optional<qint64> budget;
  };
  // After a read limit the new budget is twice the larger of the stored budget and the bytes read:
  // 2 x 4,200,000 = 8,400,000 when the read went past 4,194,304, and 2 x 4,194,304 = 8,388,608
  // when it stayed below. With neither to double there is no budget. The other stops keep the
  // stored value, or none.
  const Case cases[] = {
      {"read limit, read past the budget", AnalysisStopReason::readLimit, 4'194'304, 4'200'000, 8'400'000},
      {"read limit, read below the budget", AnalysisStopReason::readLimit, 4'194'304, 1'000, 8'388'608},
      {"read limit without a budget", AnalysisStopReason::readLimit, std::nullopt, 3'000, 6'000},
      {"read limit, nothing to double", AnalysisStopReason::readLimit, std::nullopt, 0, std::nullopt},
      {"time limit", AnalysisStopReason::timeLimit, 4'194'304, 4'200'000, 4'194'304},
      {"request limit", AnalysisStopReason::requestLimit, std::nullopt, 4'200'000, std::nullopt},
      {"stopped by the user", std::nullopt, 1'000, 4'200'000, 1'000},
  };
  for (const Case& c : cases) {
    RunResumePlan plan;
    AnalysisRun& run = plan.snapshot.run;
    run.maxLevel = 5;
    run.stopReason = c.stop;
    run.bytesRead = c.bytesRead;
    run.limits = {{"maxChildrenPerNode", 7}, {"maxAttempts", 4}, {"runBudgetMs", 90'000}};
    if (c.storedBudget) run.limits.insert("readBudgetBytes", *c.storedBudget);
    const AnalysisLimits limits = resumeLimits(plan);
    EXPECT_EQ(limits.readBudgetBytes, c.budget) << c.name;
    EXPECT_EQ(limits.maxLevel, 5) << c.name << ": the lens cuts it later";
    EXPECT_EQ(limits.maxChildrenPerNode, 7) << c.name;
    EXPECT_EQ(limits.maxAttempts, 4) << c.name;
    // Not among the limits stored above, so 3 is what a missing entry falls back to.
    EXPECT_EQ(limits.maxHardFailuresInARow, 3) << c.name;
    EXPECT_EQ(limits.runBudget, std::chrono::milliseconds(90'000)) << c.name;
  }
}

} // namespace
} // namespace corvane::test
