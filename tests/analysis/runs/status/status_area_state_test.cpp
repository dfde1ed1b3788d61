/*
 * Checks the state behind the status area: one action at a time, the message it leaves, and the
 * banner choices kept for the current map. Actions are coroutines that wait on a gate, so a test
 * can look at the state while one is pending and then open the gate and await the end. Switching
 * the map while an action is pending makes its late answer count for nothing.
 */
#include "actions_fixture.h"
#include "analysis/runs/status/analysis_status_area_state.h"
#include "support/await_task.h"

#include <QSignalSpy>

#include <stdexcept>

namespace corvane::test {
namespace {

// An area action that waits for `gate`, then gives `refusal` (or throws when it is "throw").
QCoro::Task<std::optional<QString>> gatedAction(std::shared_ptr<CancelToken> gate, std::optional<QString> refusal) {
  // The check comes first because a gate opened earlier has already sent its signal, and waiting
  // for another would not end.
  if (!gate->isCancelled()) co_await qCoro(gate.get(), &CancelToken::cancelled);
  if (refusal == QStringLiteral("throw")) throw std::runtime_error("the action broke");
  co_return refusal;
}

class StatusAreaStateTest : public ActionsFixture {
 protected:
  AnalysisStatusAreaState::Action gated(std::optional<QString> refusal) {
    // Copies the shared pointer, so an action keeps its own gate even after a test puts a new one
    // into the member.
    return [gate = gate, refusal] { return gatedAction(gate, refusal); };
  }
  std::shared_ptr<CancelToken> gate = CancelToken::create();
  AnalysisStatusAreaState state{actions(), QStringLiteral("m1")};
};

TEST_F(StatusAreaStateTest, OneActionAtATimeItsRefusalBecomesTheMessage) {
  // The action has to run up to its gate within this call, since busy is expected before any event
  // loop turns.
  QCoro::Task<void> first = state.runAction(gated(QStringLiteral("The analysis is still going.")));
  EXPECT_TRUE(state.busy());
  int secondRan = 0;
  awaitTask(state.runAction([&secondRan]() -> QCoro::Task<std::optional<QString>> {
    ++secondRan;
    co_return std::nullopt;
  }));
  EXPECT_EQ(secondRan, 0) << "nothing runs while busy";
  gate->cancel(QStringLiteral("go"));
  awaitTask(std::move(first));
  EXPECT_FALSE(state.busy());
  EXPECT_EQ(state.message(), QStringLiteral("The analysis is still going."));

  // The next action clears the message at its start; an empty refusal counts as none.
  gate = CancelToken::create();
  // A fresh gate is needed because the first one is already open and would let this action run
  // straight through. The refusal is a present but empty string, not an absent one.
  QCoro::Task<void> second = state.runAction(gated(QString()));
  EXPECT_FALSE(state.message());
  gate->cancel(QStringLiteral("go"));
  awaitTask(std::move(second));
  EXPECT_FALSE(state.message());
}

TEST_F(StatusAreaStateTest, AThrowingActionLeavesBusyClearedAndPassesItsErrorOn) {
  QCoro::Task<void> acting = state.runAction(gated(QStringLiteral("throw")));
  gate->cancel(QStringLiteral("go"));
  // The error reaches the caller through the awaited task and is not turned into a message, while
  // busy is cleared on this path too.
  EXPECT_THROW(awaitTask(std::move(acting)), std::runtime_error);
  EXPECT_FALSE(state.busy());
  EXPECT_FALSE(state.message());
}

TEST_F(StatusAreaStateTest, AnAnswerForTheMapBeforeIsDropped) {
  state.showAgain();
  state.dismissBanner(QStringLiteral("run-1"), QStringLiteral("m1-s0"));
  EXPECT_TRUE(state.dismissedRuns().contains(QStringLiteral("run-1")));
  EXPECT_FALSE(state.bannerShownAgain()) << "keeping a banner hides it at once";
  state.showAgain();

  QCoro::Task<void> acting = state.runAction(gated(QStringLiteral("Refused for m1")));
  state.showMap(QStringLiteral("m2"));
  EXPECT_FALSE(state.bannerShownAgain()) << "another map forgets the request";
  // The new map is free for an action of its own although the one started for m1 is still waiting.
  EXPECT_FALSE(state.busy());
  // Set up after the switch, so it counts just the signals caused by the late answer, and there
  // must be none.
  QSignalSpy changes(&state, &AnalysisStatusAreaState::changed);
  gate->cancel(QStringLiteral("go"));
  awaitTask(std::move(acting));
  EXPECT_FALSE(state.message());
  EXPECT_EQ(changes.count(), 0);
  // The same map again changes nothing.
  state.showAgain();
  state.showMap(QStringLiteral("m2"));
  EXPECT_TRUE(state.bannerShownAgain());
}

} // namespace
} // namespace corvane::test
