/*
 * Pushes the revert of a run onto the map's history and checks the database after the push, the
 * undo and the redo. A refusal can come at two moments: revertRun returns a sentence before
 * anything is pushed, while an undo or redo that is refused, or a write that fails, is reported
 * through the write failures and its entry leaves the history. Most tests take a snapshot with
 * tables() and compare it later, so the snapshot must come after the test's own preparing writes.
 */
#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "analysis/runs/revert/revert_texts.h"
#include "held_engine_stand_in.h"
#include "model/commands/rename_node_command.h"
#include "view/canvas/analysis_marks.h"
#include "revert_command_fixture.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using RevertCommandTest = RevertCommandFixture;

// Sorted by id, as nodeIds() reads them. The revert takes four: x with its children x1 and x2, and
// y.
const QStringList kBefore{"a", "a1", "b", "r", "x", "x1", "x2", "y"};
const QStringList kAfter{"a", "a1", "b", "r"};

TEST_F(RevertCommandTest, TakesTheRunsBranchesOutWholeAsOneEntryAndUndoPutsThemBack) {
  const QMap<QString, QStringList> before = tables();
  ASSERT_EQ(revert(), std::nullopt);
  EXPECT_EQ(history().nextUndoLabel(), "Revert analysis of shop");
  // x went with its children x1 and x2, the relation rx with them.
  EXPECT_EQ(nodeIds(), kAfter);
  EXPECT_EQ(count("edges", "id = 'rx'"), 0);
  EXPECT_EQ(stateOf(kRun), "reverted");

  history().undo();
  EXPECT_EQ(nodeIds(), kBefore);
  EXPECT_EQ(tables(), before);
  // The run has three events before the revert. Undo adds its own event and does not delete the
  // "reverted" one.
  EXPECT_EQ(eventKinds(db(), kRun).mid(3), (QStringList{"reverted", "revertUndone"}));
  EXPECT_TRUE(failures().isEmpty());
}

// The step's last write is the reverted event: when it fails, the whole step rolls back.
TEST_F(RevertCommandTest, AFailingLastWriteLeavesEveryRowAsItWasAndNoEntry) {
  // A temporary trigger belongs to this connection and leaves the stored schema alone. ABORT makes
  // the insert fail with an error, which the step must answer by undoing the writes it made
  // before.
  db().execute("CREATE TEMP TRIGGER refuse_reverted BEFORE INSERT ON analysis_run_events WHEN NEW.kind = 'reverted' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const QMap<QString, QStringList> before = tables();
  const QStringList events = eventKinds(db(), kRun);
  // No refusal comes back, since the checks before the push passed; the failed write shows up in
  // failures() instead.
  EXPECT_EQ(revert(), std::nullopt);
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(eventKinds(db(), kRun), events);
  EXPECT_NE(stateOf(kRun), "reverted");
  EXPECT_FALSE(history().canUndo());
  EXPECT_FALSE(history().canRedo());
  EXPECT_EQ(failures(), QStringList{UndoHistories::writeFailedMessage()});
}

// Undo asks whether the sheet was analysed again since: only a newer run of the same sheet that
// still stands refuses it, once, and the revert stays.
struct LaterRun {
  const char* name;
  std::function<void(RevertCommandFixture&)> meanwhile;
  bool undone;
};

class UndoAfterLaterRunTest : public RevertCommandFixture, public ::testing::WithParamInterface<LaterRun> {};

TEST_P(UndoAfterLaterRunTest, UndoesOnlyWhileNoNewerRunOfTheSheetStands) {
  ASSERT_EQ(revert(), std::nullopt);
  GetParam().meanwhile(*this);
  const QMap<QString, QStringList> reverted = tables();
  history().undo();
  // True in both cases: an undone entry has moved to the redo side, and a refused one is dropped
  // from both sides.
  EXPECT_FALSE(history().canUndo());
  if (GetParam().undone) {
    EXPECT_EQ(nodeIds(), kBefore);
    EXPECT_NE(stateOf(kRun), "reverted");
    EXPECT_TRUE(history().canRedo());
    EXPECT_TRUE(failures().isEmpty());
  } else {
    EXPECT_EQ(tables(), reverted);
    EXPECT_FALSE(history().canRedo());
    EXPECT_EQ(failures(), QStringList{revert_text::analysedAgain});
  }
}

// The names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Runs, UndoAfterLaterRunTest,
    ::testing::Values(LaterRun{"NewerRunOfTheSheet", [](RevertCommandFixture& t) { t.analyseAgain(); }, false},
                      LaterRun{"NewerRunOfTheSheetItselfReverted",
                               [](RevertCommandFixture& t) {
                                 // run-2 starts 60,000 ms after the first run and so is the newer
                                 // one. Once it is reverted itself, it no longer stands in the
                                 // way.
                                 t.analyseAgain();
                                 t.journal.recordReverted("run-2");
                               },
                               true},
                      LaterRun{"NoLaterRun", [](RevertCommandFixture&) {}, true}),
    [](const ::testing::TestParamInfo<LaterRun>& info) { return std::string(info.param.name); });

TEST_F(RevertCommandTest, RedoAfterUndoAndAReanalysisIsRefusedAndWritesNothing) {
  ASSERT_EQ(revert(), std::nullopt);
  history().undo();
  analyseAgain();
  const QMap<QString, QStringList> before = tables();
  // Redo checks again whether the run is the sheet's latest. run-2 now is, so the entry is dropped
  // instead of being applied over the newer analysis.
  history().redo();
  EXPECT_EQ(tables(), before);
  EXPECT_FALSE(history().canUndo());
  EXPECT_FALSE(history().canRedo());
  EXPECT_EQ(failures(), QStringList{revert_text::notLatest});
}

// The map's queue is busy when the revert is pushed; the job ahead of it deletes the map.
TEST_F(RevertCommandTest, AStepBehindAJobThatDeletesTheMapWritesNothingAndSaysNothing) {
  // A value revertRun does not return, so the check below also proves that the job ran.
  std::optional<QString> refusal = QStringLiteral("not run");
  // The revert passes its checks while the map still exists, but its step waits behind this job
  // and finds the map deleted when its turn comes.
  histories.queue("m").enqueue([&] {
    refusal = revert();
    store.deleteMap("m");
  });
  EXPECT_EQ(refusal, std::nullopt);
  EXPECT_EQ(count("nodes", "map_id = 'm'"), 0);
  EXPECT_EQ(count("analysis_runs"), 0);
  EXPECT_EQ(count("analysis_run_events"), 0);
  EXPECT_TRUE(failures().isEmpty());
}

struct ActionRefusal {
  const char* name;
  std::function<void(RevertCommandFixture&)> before;
  QString refusal;
};

class RevertActionRefusalTest : public RevertCommandFixture, public ::testing::WithParamInterface<ActionRefusal> {};

TEST_P(RevertActionRefusalTest, RefusesWithItsSentenceAndPushesNothing) {
  // Planned before the state changes, so the plan is out of date when it is used: the refusal must
  // come from the state at the time of the revert, not from the plan.
  const RevertPlan planned = plan();
  GetParam().before(*this);
  const QMap<QString, QStringList> before = tables();
  EXPECT_EQ(revertRun(actions(), planned), GetParam().refusal);
  EXPECT_EQ(tables(), before);
  EXPECT_FALSE(history().canUndo());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RevertActionRefusalTest,
    ::testing::Values(
        ActionRefusal{"AnActionOfTheMapStillPreparing",
                      [](RevertCommandFixture& t) { t.actions().actionStopTokens().set("m", CancelToken::create()); },
                      action_text::stillGoing},
        ActionRefusal{"TheRunGoing",
                      [](RevertCommandFixture& t) {
                        // Started and not ended, so the run counts as going. An engine that has
                        // ended does not block the revert.
                        auto engine = std::make_shared<HeldEngineStandIn>(RevertPlanFixture::kRun, "m", "s");
                        t.current.take(engine);
                        engine->start();
                      },
                      revert_text::stopFirst},
        ActionRefusal{"TheRunReverted", [](RevertCommandFixture& t) { t.journal.recordReverted(RevertPlanFixture::kRun); },
                      revert_text::alreadyReverted},
        ActionRefusal{"ANewerRunOfTheSheet", [](RevertCommandFixture& t) { t.analyseAgain(); }, revert_text::notLatest}),
    [](const ::testing::TestParamInfo<ActionRefusal>& info) { return std::string(info.param.name); });

TEST_F(RevertCommandTest, AHeldEngineOfTheRunThatIsOverIsLetGoAndClosedBeforeThePush) {
  auto engine = std::make_shared<HeldEngineStandIn>(kRun, "m", "s");
  current.take(engine);
  engine->start();
  engine->end();
  // Stays -1 until the history first reports a change, and the listener then keeps that first
  // count. A close that came after the push would leave 0 here instead of 1.
  int closedBeforeThePush = -1;
  history().addListener([&] {
    if (closedBeforeThePush < 0) closedBeforeThePush = engine->closeCalls;
  });
  ASSERT_EQ(revert(), std::nullopt);
  EXPECT_EQ(current.engine(), nullptr);
  EXPECT_EQ(engine->closeCalls, 1);
  EXPECT_EQ(closedBeforeThePush, 1);
  EXPECT_EQ(nodeIds(), kAfter);
}

// What a revert deleted comes back on undo: the contributions of the run's updates, those on its
// removed branches, and the analysis attributes of a node it kept, beside a visible attribute
// written meanwhile from outside the history.
TEST_F(RevertCommandTest, UndoBringsBackContributionsAndAttributesKeepingAVisibleOneWrittenMeanwhile) {
  const auto addContribution = [&](const QString& id, const QString& nodeId) {
    db().execute("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at) "
                 "VALUES (?, ?, 'm', 'analysis', 'qwen3:8b', 5)",
                 {id, nodeId});
  };
  addContribution("cb", "b");
  addContribution("cx", "x");
  // Ties cb to the run. Its node b stays on the map, so the event is what tells the revert to
  // delete it, while cx goes with the branch of x.
  appendEvents({nodeUpdatedEvent("b", "b", JournalJson::object(), QString(), std::nullopt, {"cb"})});
  // The rename makes y the user's: the revert now keeps the node and strips its analysis
  // attributes, where it would otherwise remove y.
  history().push(std::make_shared<RenameNodeCommand>(store, stored("y"), QStringLiteral("My y")));
  const NodeAttributeList analysedY = stored("y").attributes;
  const QMap<QString, QStringList> before = tables();

  ASSERT_EQ(revert(), std::nullopt);
  EXPECT_EQ(count("ai_contributions"), 0);
  EXPECT_EQ(stored("y").attributes, NodeAttributeList{});
  store.writeAttributes("y", {{"owner", "ana"}}, true, {});

  history().undo();
  EXPECT_EQ(count("ai_contributions", "id IN ('cb', 'cx')"), 2);
  EXPECT_EQ(stored("y").attributes, NodeAttributeList({{"owner", "ana"}}) + analysedY);
  // Takes the visible attribute off again and leaves those of the analysis, so that the tables can
  // be compared with the first snapshot.
  store.writeAttributes("y", {}, true, {});
  EXPECT_EQ(tables(), before);
}

TEST_F(RevertCommandTest, TheStepsLogWhatTheyDidAndARefusedUndoIsNoFailure) {
  capturedLog();
  ASSERT_EQ(revert(), std::nullopt);
  analyseAgain();
  const qsizetype failuresBefore = capturedLog().count("[cmd] database work failed");
  history().undo();
  const QString log = capturedLog();
  // The four removed are x, x1, x2 and y.
  EXPECT_TRUE(log.contains(Log::renderText("[analysis] run reverted", {CountLogField("removed", 4), CountLogField("kept", 0)}))) << log.toStdString();
  EXPECT_TRUE(log.contains("[analysis] revert not undone: the sheet was analysed again"));
  EXPECT_TRUE(log.contains("[cmd] step refused"));
  EXPECT_EQ(log.count("[cmd] database work failed"), failuresBefore);
}

// A damaged journal can hold a before value of another type: the node's text must not be lost to it.
TEST_F(RevertCommandTest, ABeforeTextThatIsNotATextLeavesTheTextAndStillRestoresTheDetail) {
  db().execute("UPDATE nodes SET node_text = 'Analysed b', detail_html = '<p>new</p>' WHERE id = 'b'");
  // The hashes are those of the text and detail the row holds now, so neither field looks edited
  // since the run.
  FieldHashes after;
  after.t = analysisHash(QStringLiteral("Analysed b"));
  after.d = analysisHash(detailHashText(QStringLiteral("<p>new</p>")));
  // The number 5 stands where a text belongs. Fields are restored one by one, so the detail still
  // goes back to its old value.
  appendEvents({nodeUpdatedEvent("b", "b", JournalJson{{"text", 5}, {"detail", "<p>old</p>"}}, after.format(), std::nullopt, {})});
  ASSERT_EQ(revert(), std::nullopt);
  EXPECT_EQ(stored("b").text, "Analysed b");
  EXPECT_EQ(stored("b").detailHtml, "<p>old</p>");
  history().undo();
  EXPECT_EQ(stored("b").text, "Analysed b");
  EXPECT_EQ(stored("b").detailHtml, "<p>new</p>");
}

} // namespace
} // namespace corvane::test
