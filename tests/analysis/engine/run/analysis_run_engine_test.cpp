/*
 * Checks the engine as a whole: a scripted model answers by node key while the journal, the map
 * writes and the database are real. A test fills the script, makes an engine with engineOf, awaits
 * start and then reads the outcome, the sheet and the journal rows. The script's meanwhile
 * callback runs while a key is being asked, which is how a test deletes the map, breaks a write or
 * stops the job in the middle of a run. Highlights, events and session ends are collected in the
 * fixture, so two engines in one test add to the same lists.
 */
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/engine/run/run_highlight.h"

#include "analysis/runs/journal/analysis_journal.h"
#include "run_map_fixture.h"
#include "scripted_answers.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// An engine over the run map that asks the scripted model; everything else is real: the journal,
// the merge, the applier and SQLCipher.
class RunEngineTest : public RunMapFixture {
 protected:
  // The callbacks and connections point into the fixture, so the engine must not outlive it. They
  // are set up before the engine is returned, so nothing raised by start is missed.
  std::unique_ptr<AnalysisRunEngine> engineOf(const AnalysisLimits& limits, std::optional<ResumePlan> resume = std::nullopt,
                                              std::optional<AiJobLease> lease = std::nullopt,
                                              std::function<void(const QSet<QString>&)> highlight = {}) {
    AnalysisEngineSetup setup = scriptedSetup(script, limits);
    setup.resume = std::move(resume);
    setup.lease = std::move(lease);
    // Records the ids first and then passes them on, so a test can look at the calls even when it
    // also supplies a real highlight.
    setup.highlight = [this, highlight](const QSet<QString>& ids) {
      highlights << ids;
      if (highlight) highlight(ids);
    };
    auto engine = std::make_unique<AnalysisRunEngine>(store, histories.queue("c"), journal, std::move(setup));
    QObject::connect(engine.get(), &AnalysisRunEngine::sessionEnded, [this] { ++sessionsEnded; });
    QObject::connect(engine.get(), &AnalysisRunEngine::runEvent, [this](const RunEvent& event) { events << event.kind; });
    return engine;
  }

  // Title and parent key of every analysed node of the sheet, by key.
  QMap<QString, QString> shape() {
    QHash<QString, QString> keyOfId;
    const QList<MapNode> nodes = sheetNodes("c");
    // Keys are gathered in a pass of their own, because a parent may come after its child in the
    // list. Nodes without an analysis key share the "-" entry.
    for (const MapNode& node : nodes) keyOfId.insert(node.id, analysisKeyOf(node).value_or("-"));
    QMap<QString, QString> lines;
    for (const MapNode& node : nodes)
      lines.insert(keyOfId[node.id], node.text + " < " + (node.parentId ? keyOfId.value(*node.parentId) : QString("none")));
    return lines;
  }
  // Sums the three run tables, so one number shows whether a later step wrote a row to one of
  // them.
  qint64 journalRowCount() {
    return count("analysis_runs") + count("analysis_run_nodes") + count("analysis_run_events");
  }

  AnalysisJournal journal{store};
  std::shared_ptr<Script> script = std::make_shared<Script>();
  QList<QSet<QString>> highlights;
  QList<RunEvent::Kind> events;
  int sessionsEnded = 0;
};

// The root offers 12 children and the cap keeps a.1 to a.10. a.1 adds two more at level 2, which
// gives 13 nodes, and all 13 are asked because the level limit is 3.
TEST_F(RunEngineTest, ARunWritesTwoLevelsOfTheModelsAnswersAndKeepsTheCap) {
  script->answers["root"] = {childrenAnswer("a", 12)};
  script->answers["a.1"] = {childrenAnswer("a.1", 2)};
  const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
  const RunOutcome outcome = awaitTask(engine->start());

  EXPECT_EQ(outcome.state, AnalysisRunState::finished);
  EXPECT_FALSE(outcome.complete);
  EXPECT_EQ(script->asked.size(), 1 + 10 + 2) << "levels 1 and 2 are asked, level 3 never";
  const QMap<QString, QString> map = shape();
  EXPECT_EQ(map.size(), 1 + 10 + 2);
  EXPECT_EQ(map.value("a.1"), "T1 < root");
  EXPECT_EQ(map.value("a.1.2"), "T2 < a.1");
  EXPECT_FALSE(map.contains("a.11"));
  EXPECT_EQ(journal.runById("run-1")->state, AnalysisRunState::finished);
  QStringList kinds;
  for (const AnalysisRunEvent& event : journal.eventsOf("run-1")) kinds << event.kind;
  EXPECT_EQ(kinds.first(), "nodesAdded");
  // Just the root and a.1 brought children; the other eleven answers add no batch.
  EXPECT_EQ(kinds.count("nodesAdded"), 2);
  EXPECT_TRUE(kinds.contains("marked")) << "the root's truncated mark";
  EXPECT_EQ(events.first(), RunEvent::Kind::runStarted);
  EXPECT_EQ(events.last(), RunEvent::Kind::runEnded);
  ASSERT_TRUE(outcome.stale) << "the stale pass ran after the end was stored";
  EXPECT_EQ(sessionsEnded, 1);
  EXPECT_TRUE(highlights.last().isEmpty()) << "the session's end clears its highlight";
  // Every run node's map node is known to the journal.
  const std::optional<AnalysisRunSnapshot> stored = journal.readRun("run-1");
  ASSERT_TRUE(stored);
  for (const AnalysisRunNode& node : stored->nodes)
    EXPECT_EQ(node.mapNodeId, engine->writer().nodeIdsByKey().value(node.key)) << node.key.toStdString();
}

// By the time a.2 is asked the root's three children are written. a.2's own answer carries two
// more, so there is something that would be written if the engine did not notice that the map is
// gone.
TEST_F(RunEngineTest, AMapDeletedDuringARequestEndsTheRunCancelledAndWritesNoMoreRows) {
  script->answers["root"] = {childrenAnswer("a", 3)};
  script->answers["a.2"] = {childrenAnswer("a.2", 2)};
  // Start at -1, which no row count can equal, so the test fails if the callback never runs.
  qint64 rowsWhenDeleted = -1;
  qint64 nodesWhenDeleted = -1;
  script->meanwhile = [&](const QString& key) {
    if (key != "a.2") return;
    db().execute("DELETE FROM maps WHERE id = 'c'");  // foreign keys are off: nothing cascades
    // Counted after the delete and before a.2's answer comes back, so a row written from then on
    // shows as a difference.
    rowsWhenDeleted = journalRowCount();
    nodesWhenDeleted = count("nodes", "map_id = 'c'");
  };
  const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
  const RunOutcome outcome = awaitTask(engine->start());
  // A map that disappears counts as a cancellation, not as a failure.
  EXPECT_EQ(outcome.state, AnalysisRunState::cancelled);
  EXPECT_TRUE(engine->mapGone());
  EXPECT_EQ(journalRowCount(), rowsWhenDeleted) << "no row after the map went";
  EXPECT_EQ(count("nodes", "map_id = 'c'"), nodesWhenDeleted) << "no orphan node rows";
  EXPECT_FALSE(outcome.stale);
  EXPECT_EQ(sessionsEnded, 1);
  // The run's end has already ended the session; closing afterwards, even twice, must not signal
  // it again.
  engine->close();
  engine->close();
  EXPECT_EQ(sessionsEnded, 1);
}

TEST_F(RunEngineTest, AFailingBatchFailsTheRunAndKeepsWhatWasBuilt) {
  script->answers["root"] = {childrenAnswer("a", 3)};
  script->answers["a.1"] = {childrenAnswer("a.1", 2)};
  script->meanwhile = [&](const QString& key) {
    // The trigger is made while a.1 is asked, after the root's batch went in. It therefore refuses
    // a.1's batch and leaves the earlier one alone.
    if (key == "a.1") db().execute("CREATE TRIGGER refuse BEFORE INSERT ON ai_contributions BEGIN SELECT RAISE(ABORT, 'refused'); END");
  };
  const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
  const RunOutcome outcome = awaitTask(engine->start());
  EXPECT_EQ(outcome.state, AnalysisRunState::failed);
  EXPECT_EQ(outcome.failure, ExpansionFailure::error);
  EXPECT_TRUE(outcome.error.error) << "the failure is kept";
  EXPECT_FALSE(outcome.stale) << "no stale pass after a failed write";
  const QMap<QString, QString> map = shape();
  EXPECT_TRUE(map.contains("a.3"));
  // The refused insert is in another table, yet the batch's map nodes are missing too: a batch is
  // written whole or not at all.
  EXPECT_FALSE(map.contains("a.1.1"));
  EXPECT_EQ(journal.runById("run-1")->state, AnalysisRunState::failed);
  // The root and a.1 to a.3, all from the batch before the failing one.
  EXPECT_EQ(journal.readRun("run-1")->nodes.size(), 4) << "the failed batch's children are not journalled";
}

// Two sessions of the same run. The first is stopped at a.4, the user then edits the map, and the
// second works from a plan built out of the journal rows.
TEST_F(RunEngineTest, ACarriedOnRunAsksOnlyItsOpenNodesAndKeepsTheUsersEdits) {
  script->answers["root"] = {childrenAnswer("a", 5)};
  script->answers["a.5"] = {childrenAnswer("a.5", 2)};
  // The user stops the analysis job from elsewhere while the fourth level-1 node is asked.
  AiJobRegistry jobs;
  auto granted = std::get<AiJobGranted>(jobs.acquire(AiActivityKind::analysis, "c", "shop"));
  // Holding a.4 keeps its request open, so the stop arrives during a request and not between two.
  script->heldKeys = {"a.4"};
  script->meanwhile = [&](const QString& key) {
    if (key == "a.4") jobs.published().stopAction();
  };
  EXPECT_EQ(awaitTask(engineOf(limitsOf(3, 10), std::nullopt, std::move(granted.lease))->start()).state,
            AnalysisRunState::cancelled);
  EXPECT_EQ(script->asked, QStringList({"root", "a.1", "a.2", "a.3", "a.4"}));
  EXPECT_EQ(jobs.current().kind, AiActivityKind::none) << "the model is free again";
  EXPECT_TRUE(std::holds_alternative<AiJobGranted>(jobs.acquire(AiActivityKind::chat, "c", "chat")));

  // Meanwhile the user renames one node, writes a note on another and deletes a pending one.
  const std::optional<AnalysisRunSnapshot> stopped = journal.readRun("run-1");
  ASSERT_TRUE(stopped);
  // Built before the user's edits, so it still lists a.5. The engine has to find out for itself
  // that this node has gone. The root and a.1 to a.5 give a node count of 6.
  ResumePlan plan{.runAt = kRunAt};
  for (const AnalysisRunNode& node : stopped->nodes)
    if (node.mapNodeId) plan.nodeIdsByKey.insert(node.key, *node.mapNodeId);
  plan.nodeCount = int(plan.nodeIdsByKey.size());
  db().execute("UPDATE nodes SET node_text = 'Cart (mine)' WHERE id = ?", {plan.nodeIdsByKey.value("a.1")});
  db().execute("UPDATE nodes SET note_html = '<p>ask Ann</p>' WHERE id = ?", {plan.nodeIdsByKey.value("a.4")});
  db().execute("DELETE FROM nodes WHERE id = ?", {plan.nodeIdsByKey.value("a.5")});

  // Without these resets the second session would be held and stopped at a.4 again.
  script->heldKeys.clear();
  script->meanwhile = nullptr;
  script->asked.clear();
  // The new child a.4.1 is at level 2, below the limit of 3, so it is asked as well.
  script->answers["a.4"] = {childrenAnswer("a.4", 1)};
  const RunOutcome outcome = awaitTask(engineOf(limitsOf(3, 10), plan)->start());
  EXPECT_EQ(outcome.state, AnalysisRunState::finished);
  EXPECT_EQ(script->asked, QStringList({"a.4", "a.4.1"})) << "only open nodes, not the deleted branch";

  const QString run = " Key=%1 Role=service RunAt=" + kRunAt + " RunId=run-1";  // a module has a role of its own
  // The placeholders are filled one after the other: "a" and then 3 give src/a/3.cpp, "a.4" and
  // then 1 give src/a.4/1.cpp.
  const QString evidence = " Evidence=[\"src/%1/%2.cpp\"]";
  QMap<QString, QString> expected;
  expected.insert("root", "shop — Architecture < none Key=root");
  for (int i = 1; i <= 4; ++i) {
    const QString key = "a." + QString::number(i);
    expected.insert(key, "T" + QString::number(i) + " < root" + evidence.arg("a").arg(i) + run.arg(key));
  }
  expected["a.1"].replace("T1 <", "Cart (mine) <");
  // The note is printed between the parent key and the attributes.
  expected["a.4"].replace("T4 < root", "T4 < root note=<p>ask Ann</p>");
  expected.insert("a.4.1", "T1 < a.4" + evidence.arg("a.4").arg(1) + run.arg("a.4.1"));
  EXPECT_EQ(analysedShapeOf(sheetNodes("c")), expected) << "the user's edits kept, the deleted branch not written again";
  QStringList keys;
  for (const MapNode& node : sheetNodes("c")) keys << analysisKeyOf(node).value_or("");
  // A set drops repeats, so equal sizes mean that no key occurs twice. A node without a key counts
  // as an empty one, so a second such node would fail here too.
  EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size()) << "each key once";
  // Six rows from the stopped session plus a.4.1. The row of a.5 stays in the journal although its
  // map node was deleted.
  EXPECT_EQ(journal.readRun("run-1")->nodes.size(), 7);
}

TEST_F(RunEngineTest, TheEndOfASessionLeavesTheAiChangesAnotherFeatureMarkedMeanwhile) {
  AiChangeMarkers& markers = histories.aiChangeMarkers();
  QList<QSet<QString>> shown;
  // Takes a copy of the sheet's marks at each change, so the run's first highlight can still be
  // checked after it was replaced.
  markers.addListener([&](const QString&) { shown << markers.sheetMarks("c", "sc").nodeIds; });
  script->answers["root"] = {childrenAnswer("a", 3)};
  script->meanwhile = [&](const QString& key) {
    // Comes after the run has highlighted its own nodes and before it ends, so the clearing at the
    // end meets marks that are not the run's.
    if (key == "a.2") markers.setPending("c", nullptr, {{"sc", {{"R"}, {}}}});  // an AI extend of the root
  };
  // The real highlight is passed in here, so the run's ids reach the markers as well as the
  // recorded list.
  const RunOutcome outcome = awaitTask(engineOf(limitsOf(2, 10), std::nullopt, std::nullopt, runHighlight(markers, "c", "sc"))->start());
  ASSERT_EQ(outcome.state, AnalysisRunState::finished);
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.first().size(), 3) << "the run's first write was highlighted";
  EXPECT_EQ(markers.sheetMarks("c", "sc").nodeIds, QSet<QString>{"R"}) << "the other feature's marker survives the end";
  EXPECT_TRUE(highlights.last().isEmpty()) << "the end still asked to clear its own";
}

// Closing an engine that never started still ends its session, once, and start then throws.
// Closing in the middle of a run cancels it, and that end too is signalled once.
TEST_F(RunEngineTest, CloseBeforeStartDuringARunAndTwiceEndsOnce) {
  const std::unique_ptr<AnalysisRunEngine> unstarted = engineOf(limitsOf(2, 10));
  unstarted->close();
  unstarted->close();
  EXPECT_TRUE(unstarted->ended());
  EXPECT_EQ(sessionsEnded, 1);
  EXPECT_THROW(unstarted->start(), StateError);

  // Both engines count into the same field, so the first one's end is taken off.
  sessionsEnded = 0;
  script->heldKeys = {"a.2"};
  script->answers["root"] = {childrenAnswer("a", 3)};
  const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(2, 10));
  // A QCoro task begins to run when it is called, so the engine is already started before anything
  // is awaited.
  QCoro::Task<RunOutcome> running = engine->start();
  ASSERT_TRUE(engine->started());
  ASSERT_FALSE(engine->ended());
  engine->close();
  engine->close();
  // The task is still awaited after the close, which gives the outcome and lets the run come to
  // its end before the journal is read.
  const RunOutcome outcome = awaitTask(std::move(running));
  EXPECT_EQ(outcome.state, AnalysisRunState::cancelled);
  EXPECT_EQ(sessionsEnded, 1);
  EXPECT_EQ(journal.runById("run-1")->state, AnalysisRunState::cancelled);
}

} // namespace
} // namespace corvane::test
