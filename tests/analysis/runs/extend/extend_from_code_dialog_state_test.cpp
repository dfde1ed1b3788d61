/*
 * Drives ExtendFromCodeDialogState without a dialog widget, over services whose preparing, answers
 * and writing are scripted. A test sets up `script`, builds a state with made(), starts it with
 * run() and waits until a flag of the state or a counter of the script shows that the awaited step
 * was reached. The job registry inside `script` is shared by state and test, so a test can see who
 * holds the model or take it first to block the run. The last test needs no state and pins the
 * wording the text helpers give.
 */
#include "analysis/runs/extend/extend_from_code_texts.h"
#include "scripted_extend_session.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The services that made() passes on refer back to `script` by address, so a state must not
// outlive the fixture. The tests keep theirs in locals, which end before the fixture does.
class ExtendFromCodeStateTest : public testing::Test {
 protected:
  std::unique_ptr<ExtendFromCodeDialogState> made() {
    return std::make_unique<ExtendFromCodeDialogState>(script.services(), QStringLiteral("map-1"), QStringLiteral("n-1"));
  }
  // Runs and waits until the run has ended.
  void runToEnd(ExtendFromCodeDialogState& state) {
    state.run();
    // The ASSERT leaves only this helper: on a timeout the failure is recorded and the calling
    // test goes on with its next line. A run that is already over when run() returns passes at
    // once.
    ASSERT_TRUE(waitUntil([&] { return !state.running(); }));
  }
  bool modelFree() const { return script.jobs.current().kind == AiActivityKind::none; }

  ScriptedExtendServices script;
};

TEST_F(ExtendFromCodeStateTest, EachAnswerIsKeptAndAcceptIsOfferedOnlyForProposalsThatChangeSomething) {
  struct Case {
    const char* name;
    ManualAnswer answer;
    bool accept;
  };
  // These proposals have no child to add, no update and no kept node, just a count of two left
  // out. Accept must still be offered for them, unlike for the kept node alone, because the count
  // itself is something to record on the node.
  ManualProposals leftOut;
  leftOut.droppedCount = 2;
  const std::vector<Case> cases{{"changes", mixedProposals(2), true},
                                {"only kept", onlyKept(), false},
                                {"only left out", leftOut, true},
                                {"leaf", ManualLeaf{QStringLiteral("It holds one file.")}, false},
                                {"refused", ManualRefused{QStringLiteral("The model gave up."), QStringLiteral("turns")}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one session. Replacing the queue is enough, since its last answer stays in
    // place, and a new state for each case gets the same session again because the last prepare
    // outcome stays too.
    script.session->answers = {c.answer};
    const auto state = made();
    runToEnd(*state);
    ASSERT_TRUE(state->answer());
    // index() tells which kind of answer the variant holds; the contents are not compared here.
    EXPECT_EQ(state->answer()->index(), c.answer.index());
    EXPECT_EQ(state->canAccept(), c.accept);
    EXPECT_FALSE(state->holdsModel());
    EXPECT_TRUE(modelFree()) << "the model is given back once the proposals are in";
  }
}

TEST_F(ExtendFromCodeStateTest, ARunHoldsTheModelAsAnAnalysisJobAndCountsItsToolCalls) {
  // Must be set before run(), as request() reads the flag when it is entered. From then on the run
  // stays at its gate until letGo() or a stop.
  script.session->hold = true;
  script.session->answers = {mixedProposals(1)};
  const auto state = made();
  state->run();
  // request() counts itself and sets up its gate without suspending in between, so once the count
  // is 1 the letGo() further down has a gate to open.
  ASSERT_TRUE(waitUntil([&] { return script.session->requests == 1; }));
  EXPECT_TRUE(state->running());
  EXPECT_TRUE(state->holdsModel());
  // The map and node ids are those made() passed in, and "shop" is what the scripted
  // projectFolderName gives.
  const AiJob job = script.jobs.current();
  EXPECT_EQ(job.kind, AiActivityKind::analysis);
  EXPECT_EQ(job.mapId, "map-1");
  EXPECT_EQ(job.nodeId, QStringLiteral("n-1"));
  EXPECT_EQ(job.subject, "shop");
  EXPECT_FALSE(state->canAccept());

  // toolCall() runs the state's callback directly, so the count and text can be checked without a
  // wait. Two calls give a count of 2 and the text of the later one.
  script.session->toolCall(QStringLiteral("code_list_files"));
  script.session->toolCall(QStringLiteral("code_read_file"));
  EXPECT_EQ(state->toolCalls(), 2);
  EXPECT_EQ(state->lastToolText(), QStringLiteral("code_read_file"));
  EXPECT_EQ(extend_text::toolLine(state->toolCalls(), *state->lastToolText()), "2 tool calls \u00B7 code_read_file");

  state->run();  // a second run while one goes does nothing
  script.session->letGo();
  ASSERT_TRUE(waitUntil([&] { return !state->running(); }));
  // One prepare and one request in total show that the second run() started neither.
  EXPECT_EQ(script.prepares, 1);
  EXPECT_EQ(script.session->requests, 1);
  EXPECT_TRUE(state->canAccept());
  EXPECT_TRUE(modelFree());
}

TEST_F(ExtendFromCodeStateTest, StopGivesStoppedAtOnceGivesTheModelBackAndRetryReusesTheSession) {
  script.session->hold = true;
  script.session->answers = {mixedProposals(1)};
  const auto state = made();
  state->run();
  ASSERT_TRUE(waitUntil([&] { return script.session->requests == 1; }));
  // The job's own stop action is the dialog's stop.
  const AiJob job = script.jobs.current();
  ASSERT_TRUE(job.stopAction);
  job.stopAction();
  // No wait stands between the stop and this check: the stopped answer has to be there when the
  // action returns, whether or not the run itself has wound up.
  ASSERT_TRUE(state->answer());
  EXPECT_TRUE(std::holds_alternative<ManualStopped>(*state->answer()));
  ASSERT_TRUE(waitUntil([&] { return !state->running(); }));
  // Looked at again after the run's end, so that the ending request cannot have put another answer
  // in place of the stopped one.
  EXPECT_TRUE(std::holds_alternative<ManualStopped>(*state->answer()));
  EXPECT_TRUE(modelFree());

  // Another job can take the model now.
  {
    // The granted lease lives in `other` and ends with this block. Held any longer, it would block
    // the retry below.
    AiJobAcquireResult other = script.jobs.acquire(AiActivityKind::chat, QStringLiteral("map-1"), {});
    EXPECT_TRUE(std::holds_alternative<AiJobGranted>(other));
  }

  // Without this the second request would be held as well and runToEnd() would time out. The
  // scripted answer is still queued, because the stopped request returned before taking it.
  script.session->hold = false;
  runToEnd(*state);
  EXPECT_EQ(script.prepares, 1) << "a second run goes straight to the request";
  EXPECT_EQ(script.session->requests, 2);
  EXPECT_TRUE(std::holds_alternative<ManualProposals>(*state->answer()));
}

TEST_F(ExtendFromCodeStateTest, ARunningAnalysisBlocksAndTheDialogStartsByItselfWhenItEnds) {
  bool analysisStopped = false;
  // An optional lets the test end the lease at a chosen moment with reset(), which is the event
  // the state waits for.
  std::optional<AiJobLease> analysis;
  {
    AiJobAcquireResult acquired = script.jobs.acquire(AiActivityKind::analysis, QStringLiteral("map-2"), QStringLiteral("shop"));
    // The lease is moved out of the acquire result, so it outlives the block that holds that
    // result.
    analysis.emplace(std::move(std::get<AiJobGranted>(acquired).lease));
  }
  // The action just notes that it was called and keeps the lease. The model therefore stays taken
  // after the blocker's stop, which is why no prepare has happened by then.
  analysis->setStopAction([&] { analysisStopped = true; });
  script.session->answers = {mixedProposals(1)};
  const auto state = made();
  state->run();
  ASSERT_TRUE(state->blocker());
  EXPECT_EQ(state->blocker()->text, "Analysis of shop is using the model. Stop it to extend from code.");
  ASSERT_TRUE(state->blocker()->stopAction);
  state->blocker()->stopAction();
  EXPECT_TRUE(analysisStopped);
  EXPECT_EQ(script.prepares, 0);

  analysis.reset();
  // There is no second run() here, so the end of the lease has to start the run. Not running is
  // true before that start as well, so the wait also asks for an answer.
  ASSERT_TRUE(waitUntil([&] { return state->answer().has_value() && !state->running(); }));
  EXPECT_FALSE(state->blocker());
  EXPECT_EQ(script.prepares, 1);
  EXPECT_TRUE(std::holds_alternative<ManualProposals>(*state->answer()));
}

TEST_F(ExtendFromCodeStateTest, AnyOtherJobBlocksWithItsOwnNoticeOrTheGeneralOne) {
  // Kept to the end of the test, because the lease inside it is what keeps the model busy.
  AiJobAcquireResult chat = script.jobs.acquire(AiActivityKind::chat, QStringLiteral("map-1"), {});
  ASSERT_TRUE(std::holds_alternative<AiJobGranted>(chat));
  const auto state = made();
  state->run();
  ASSERT_TRUE(state->blocker());
  EXPECT_EQ(state->blocker()->text, "A chat reply is using the model. Wait for it to finish to extend from code.");
  EXPECT_FALSE(state->running());
}

TEST_F(ExtendFromCodeStateTest, AMovedFolderIsRelocatedBeforeTheRunStartsAgain) {
  // The first prepare takes the refusal and the second gets the session, which then stays as the
  // last outcome.
  script.prepared = {ManualExpansionRefused{manual_text::folderMoved}, ExtendFromCodeReady{script.session}};
  script.session->answers = {mixedProposals(1)};
  const auto state = made();
  runToEnd(*state);
  EXPECT_EQ(state->refusal(), manual_text::folderMoved);
  EXPECT_FALSE(state->hasSession());
  EXPECT_TRUE(modelFree());

  // Nothing chosen: no change.
  script.relocated = QString();
  // relocateAnswer() hands back `relocated` as it stands at the call: a null string for no choice,
  // a text for a refused folder, and an empty optional for a folder that was taken.
  state->relocateFolder();
  ASSERT_TRUE(waitUntil([&] { return script.relocations == 1; }));
  EXPECT_EQ(state->refusal(), manual_text::folderMoved);
  EXPECT_EQ(script.prepares, 1);
  // A refusal of the new folder takes the old one's place.
  script.relocated = QStringLiteral("That folder holds no project.");
  state->relocateFolder();
  ASSERT_TRUE(waitUntil([&] { return script.relocations == 2; }));
  EXPECT_EQ(state->refusal(), QStringLiteral("That folder holds no project."));
  // Pointed at the new folder: the run starts again at once and prepares anew.
  script.relocated.reset();
  state->relocateFolder();
  // Not running already holds before the new run begins, so the wait asks for the second prepare
  // too.
  ASSERT_TRUE(waitUntil([&] { return script.prepares == 2 && !state->running(); }));
  EXPECT_FALSE(state->refusal());
  EXPECT_TRUE(std::holds_alternative<ManualProposals>(*state->answer()));
}

TEST_F(ExtendFromCodeStateTest, ClosedMidRunNothingChangesAfterAndTheSessionAndModelAreGivenBack) {
  script.session->hold = true;
  script.session->answers = {mixedProposals(1)};
  auto state = made();
  int changes = 0;
  QObject::connect(state.get(), &ExtendFromCodeDialogState::changed, [&] { ++changes; });
  state->run();
  ASSERT_TRUE(waitUntil([&] { return script.session->requests == 1; }));
  // Counted after the run has sent its own changes, so any later rise would come from close() or
  // from the request ending behind it.
  const int before = changes;
  state->close();
  EXPECT_EQ(script.session->closes, 1);
  ASSERT_TRUE(waitUntil([&] { return modelFree(); })) << "the cancelled request ends and gives the model back";
  // Checked after the wait for the model, so a change sent while the cancelled request wound up
  // would be counted too.
  EXPECT_EQ(changes, before);
  EXPECT_FALSE(state->answer());
  state->run();
  EXPECT_EQ(script.session->requests, 1) << "a closed dialog runs nothing";

  // Destroyed while its request is held: the step still ends and gives the model back.
  script.session = std::make_shared<ScriptedExtendSession>();
  script.session->hold = true;
  // `prepared` keeps its own pointer to the first session, so replacing script.session alone would
  // hand the new state the old one. With the new session's counters at zero, the closes == 1 at
  // the end counts this state alone.
  script.prepared = {ExtendFromCodeReady{script.session}};
  state = made();
  state->run();
  ASSERT_TRUE(waitUntil([&] { return script.session->requests == 1; }));
  // Destroyed with no close() beforehand; the session must be closed all the same.
  state.reset();
  ASSERT_TRUE(waitUntil([&] { return modelFree(); }));
  EXPECT_EQ(script.session->closes, 1);
}

TEST_F(ExtendFromCodeStateTest, ApplyWritesOnceAndARefusedWriteIsShownWithItsMessage) {
  script.session->answers = {mixedProposals(1)};
  auto state = made();
  runToEnd(*state);
  bool finished = false;
  QObject::connect(state.get(), &ExtendFromCodeDialogState::finished, [&] { finished = true; });
  state->apply();
  state->apply();  // a second Accept while the first writes does nothing
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  // `applied` holds the proposals that reached the session's apply(), while appliedCalls counts
  // the service callback that reports a write. Two calls of apply() must leave one of each.
  EXPECT_EQ(script.session->applied.size(), 1u);
  EXPECT_EQ(script.appliedCalls, 1);

  // The same session now refuses the write. The new state gets the same proposals again, because
  // the last answer stays queued.
  script.session->applyOutcome = ManualNotApplied{QStringLiteral("The map changed meanwhile.")};
  state = made();
  runToEnd(*state);
  state->apply();
  ASSERT_TRUE(waitUntil([&] { return !state->applying(); }));
  EXPECT_EQ(state->refusal(), QStringLiteral("The map changed meanwhile."));
  // A refused write takes the proposals away with it, so the same ones cannot be accepted a second
  // time.
  EXPECT_FALSE(state->answer());
  EXPECT_FALSE(state->canAccept());
}

TEST(ExtendFromCodeTexts, SectionsAndLinesReadSingularForExactlyOne) {
  using namespace extend_text;
  EXPECT_EQ(addHeading(1), "1 child to add");
  EXPECT_EQ(addHeading(3), "3 children to add");
  EXPECT_EQ(updateHeading(1), "1 node to update");
  EXPECT_EQ(updateHeading(0), "0 nodes to update");
  EXPECT_EQ(keptHeading(2), "2 nodes kept as you wrote them");
  // The first argument is how many children were left out, the second the most a node may hold.
  // Only the first decides between "child" and "children".
  EXPECT_EQ(leftOutLine(2, 12), "2 more children left out: a node of this analysis holds at most 12. The node is marked so.");
  EXPECT_EQ(leftOutLine(1, 10), "1 more child left out: a node of this analysis holds at most 10. The node is marked so.");
  EXPECT_EQ(asFoundLine(1), "1 child already as found.");
  EXPECT_EQ(asFoundLine(4), "4 children already as found.");
  EXPECT_EQ(toolLine(1, "code_read_file"), "1 tool call \u00B7 code_read_file");
  EXPECT_EQ(waitingStatus(false, "shop"), "Getting the project ready\u2026");
  EXPECT_EQ(waitingStatus(true, "shop"), "Reading the code of shop\u2026");

  // For two adds the children are a1, a2, u, k and same. Two are added, one is updated and one is
  // kept, which leaves 5 - 2 - 1 - 1 = 1 as found.
  const ManualProposals proposals = mixedProposals(2);
  EXPECT_EQ(updateChanges(proposals.toUpdate.at(0)), "renamed to \u201CTokens\u201D \u00B7 found again: no longer marked stale");
  EXPECT_EQ(updateChanges({{ManualField::detail, ManualField::role}, {}, "k", "n", "T"}), "a new description \u00B7 a new look");
  EXPECT_EQ(keptLine(proposals.kept.at(0)), "Your title and description stays.");
  EXPECT_EQ(keptLine({{ManualField::role}, "k", "n", "T"}), "Your look stays.");
  EXPECT_EQ(childrenAsFound(proposals), 1) << "only module.same is neither added, updated nor kept";
  EXPECT_TRUE(showsList(onlyKept()));
  EXPECT_FALSE(showsList(ManualProposals{}));
}

} // namespace
} // namespace corvane::test
