/*
 * Drives a RunPanelTicker with a timer that the test fires by hand and a real
 * AnalysisProgressNotifier, so that no test waits for a real second. Events given to the notifier
 * reach the ticker, which calls the panel's rebuild callback and keeps or stops its one-shot
 * timer; the shared timer state shows which of these happened. Later tests hide the panel, swap
 * the notifier, and destroy the ticker or the notifier while the other lives on.
 */
#include "analysis/runs/setup/run_panel_ticker.h"
#include "manual_one_shot_timer.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

using namespace std::chrono_literals;

RunEvent event(RunEvent::Kind kind) {
  RunEvent e;
  e.kind = kind;
  if (kind == RunEvent::Kind::runEnded) e.outcome = RunOutcome{.state = AnalysisRunState::finished};
  return e;
}

std::unique_ptr<AnalysisProgressNotifier> notifier() {
  return std::make_unique<AnalysisProgressNotifier>(QStringLiteral("shop"), QStringLiteral("qwen"),
                                                    AnalysisProgressNotifier::Hooks{});
}

// The timer state is shared with the timer that the ticker owns, so a test can still read it after
// the ticker is destroyed. `timer` must stay declared above `ticker`, which is built from it, and
// the callbacks capture this, so the struct must stay where it was built.
struct TickerOnFakeTimer {
  std::shared_ptr<testing::ManualTimerState> timer = std::make_shared<testing::ManualTimerState>();
  int rebuilds = 0;
  bool shown = true;
  std::unique_ptr<RunPanelTicker> ticker = std::make_unique<RunPanelTicker>(
      RunPanelTicker::Panel{[this] { ++rebuilds; }, [this] { return shown; }},
      std::make_unique<testing::ManualOneShotTimer>(timer));
};

TEST(RunPanelTickerTest, OneTimerRunsThroughEveryPhaseBeforeTheEndAndNoneAfter) {
  TickerOnFakeTimer fake;
  auto progress = notifier();
  fake.ticker->follow(progress.get());
  EXPECT_EQ(fake.timer->running, 1000ms) << "waiting";
  for (auto kind : {RunEvent::Kind::runStarted, RunEvent::Kind::digestStarted, RunEvent::Kind::digestDone,
                    RunEvent::Kind::nodeStarted, RunEvent::Kind::nodeDone, RunEvent::Kind::nodeStarted}) {
    const int rebuilds = fake.rebuilds;
    progress->handle(event(kind));
    EXPECT_EQ(fake.rebuilds, rebuilds + 1) << "every change rebuilds";
    EXPECT_TRUE(fake.timer->running);
    EXPECT_TRUE(fake.ticker->ticking());
  }
  EXPECT_EQ(fake.timer->starts, 1) << "changes never start a second timer";
  // A one-shot timer has to be started again after it fires, so the second start belongs to the
  // next tick and is no duplicate.
  ASSERT_TRUE(fake.timer->fire());
  EXPECT_EQ(fake.timer->running, 1000ms) << "the next second is waited for";
  EXPECT_EQ(fake.timer->starts, 2);

  progress->handle(event(RunEvent::Kind::runEnded));
  EXPECT_FALSE(fake.timer->running);
  EXPECT_FALSE(fake.ticker->ticking());
  // The search indexing after the run still changes the progress, but the run has ended.
  const int rebuilds = fake.rebuilds;
  // The two calls together add one rebuild, and neither starts the timer again.
  progress->indexingProgress(3, 10);
  fake.ticker->sync();
  EXPECT_EQ(fake.rebuilds, rebuilds + 1);
  EXPECT_FALSE(fake.timer->running);
  EXPECT_EQ(fake.timer->starts, 2);
}

TEST(RunPanelTickerTest, ATickRebuildsOnlyWhileThePanelIsShown) {
  TickerOnFakeTimer fake;
  auto progress = notifier();
  fake.ticker->follow(progress.get());
  fake.rebuilds = 0;
  fake.shown = false;
  ASSERT_TRUE(fake.timer->fire());
  EXPECT_EQ(fake.rebuilds, 0);
  EXPECT_TRUE(fake.timer->running) << "a hidden panel keeps its ticker for when it shows again";
  fake.shown = true;
  ASSERT_TRUE(fake.timer->fire());
  EXPECT_EQ(fake.rebuilds, 1);
}

TEST(RunPanelTickerTest, ANewNotifierReSyncsAndTheOldOneIsNoLongerHeard) {
  TickerOnFakeTimer fake;
  auto ended = notifier();
  // The run ends before the ticker follows it, so follow() has to go by the state the notifier is
  // already in; no event will come to tell it.
  ended->handle(event(RunEvent::Kind::runStarted));
  ended->handle(event(RunEvent::Kind::runEnded));
  fake.ticker->follow(ended.get());
  EXPECT_FALSE(fake.timer->running) << "a run that has ended needs no ticker";

  auto going = notifier();
  fake.ticker->follow(going.get());
  EXPECT_TRUE(fake.timer->running);
  const int rebuilds = fake.rebuilds;
  ended->indexingProgress(1, 2);
  EXPECT_EQ(fake.rebuilds, rebuilds);

  fake.ticker->follow(ended.get());
  EXPECT_FALSE(fake.timer->running) << "back on the ended run";
  going->handle(event(RunEvent::Kind::runStarted));
  // The count taken before the switch still holds: neither following `ended` again nor the event
  // of the dropped notifier rebuilds.
  EXPECT_EQ(fake.rebuilds, rebuilds);
  EXPECT_FALSE(fake.timer->running);

  fake.ticker->follow(nullptr);
  EXPECT_FALSE(fake.timer->running);
}

TEST(RunPanelTickerTest, GoingAwayCancelsTheTimerAndLeavesTheNotifier) {
  TickerOnFakeTimer fake;
  auto progress = notifier();
  fake.ticker->follow(progress.get());
  fake.ticker.reset();
  EXPECT_FALSE(fake.timer->running);
  progress->handle(event(RunEvent::Kind::runStarted));  // tells no listener that is gone
  EXPECT_EQ(fake.rebuilds, 0);
}

TEST(RunPanelTickerTest, ANotifierThatGoesFirstStopsTheTickerAtItsNextTick) {
  TickerOnFakeTimer fake;
  auto progress = notifier();
  fake.ticker->follow(progress.get());
  progress.reset();
  // The timer is still pending after the notifier has gone; the tick finds nothing to follow and
  // does not start it again.
  ASSERT_TRUE(fake.timer->fire());
  EXPECT_FALSE(fake.timer->running);
  EXPECT_FALSE(fake.ticker->ticking());
}

} // namespace
} // namespace corvane
