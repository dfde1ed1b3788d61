/*
 * Drives MapRefreshThrottle with a timer that is fired by hand, so no test waits in real time: the
 * shared timer state shows the wait that is running, and firing it ends that wait. An update
 * outside a wait refreshes at once and starts one; updates inside it are kept as a single pending
 * refresh. The last test puts the throttle before a document provider whose map is held and counts
 * the change signals that get out.
 */
#include "analysis/engine/run/map_refresh_throttle.h"
#include "manual_one_shot_timer.h"
#include "run_map_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The order of the members matters: the throttle's initializer uses `timer`, and its callback
// counts in `refreshes`, so both must exist first. The callback holds `this`, so the struct has to
// stay where it was built. The timer object moves into the throttle, and the shared state is how a
// test still reaches it.
struct ThrottleOnFakeTimer {
  std::shared_ptr<testing::ManualTimerState> timer = std::make_shared<testing::ManualTimerState>();
  int refreshes = 0;
  MapRefreshThrottle throttle{[this] { ++refreshes; }, std::make_unique<testing::ManualOneShotTimer>(timer)};
};

TEST(MapRefreshThrottleTest, TheWaitGrowsWithTheSheetUpToTwoSeconds) {
  // The cases fit 250 ms plus another 250 ms for each full 500 nodes. 1,200 nodes hold two such
  // steps, so 750 ms; 3,500 hold seven and reach 2,000 ms, where 10,000 nodes stay too.
  const struct {
    qsizetype nodes;
    std::chrono::milliseconds wait;
  } cases[] = {{0, 250ms}, {499, 250ms}, {500, 500ms}, {1'200, 750ms}, {3'500, 2'000ms}, {10'000, 2'000ms}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodes);
    // A new throttle for each case, since a wait left running by the case before would hold this
    // update back.
    ThrottleOnFakeTimer fake;
    fake.throttle.update(c.nodes);
    EXPECT_EQ(fake.refreshes, 1) << "the first update refreshes at once";
    EXPECT_EQ(fake.timer->running, c.wait);
  }
}

TEST(MapRefreshThrottleTest, UpdatesDuringTheWaitRefreshOnceAtItsEndAndTheLatestCountSetsTheNextWait) {
  ThrottleOnFakeTimer fake;
  fake.throttle.update(10);
  fake.throttle.update(600);
  fake.throttle.update(1'200);
  EXPECT_EQ(fake.refreshes, 1);
  // Ends the 250 ms wait set by the first update. The two updates that came meanwhile share one
  // refresh, and the next wait follows from 1,200 nodes, not from 600, which would give 500 ms.
  ASSERT_TRUE(fake.timer->fire());
  EXPECT_EQ(fake.refreshes, 2);
  EXPECT_EQ(fake.timer->running, 750ms) << "the latest pending count decides";
  // A wait that ends with nothing pending refreshes nothing and starts no new wait.
  ASSERT_TRUE(fake.timer->fire());
  EXPECT_EQ(fake.refreshes, 2);
  EXPECT_FALSE(fake.timer->running);
  fake.throttle.update(10);
  EXPECT_EQ(fake.refreshes, 3) << "after a quiet interval an update refreshes at once";
}

TEST(MapRefreshThrottleTest, FlushSendsWhatWaitsAtOnceAndCloseDropsIt) {
  ThrottleOnFakeTimer fake;
  fake.throttle.flush();
  EXPECT_EQ(fake.refreshes, 0) << "nothing waits";
  fake.throttle.update(10);
  fake.throttle.update(20);
  fake.throttle.flush();
  EXPECT_EQ(fake.refreshes, 2);
  EXPECT_FALSE(fake.timer->running) << "the flush ends the wait";
  // The flush ended the wait, so this update is the third refresh at once, and the 40 after it is
  // the pending one that close drops.
  fake.throttle.update(30);
  fake.throttle.update(40);
  fake.throttle.close();
  EXPECT_FALSE(fake.timer->running);
  fake.throttle.flush();
  fake.throttle.update(50);
  EXPECT_EQ(fake.refreshes, 3) << "closed: the pending update is dropped and later ones do nothing";
}

class HeldMapTest : public test::RunMapFixture {
 protected:
  // Commits to the store without telling the throttle, so a test decides itself when to call
  // update.
  void rename(const QString& text) {
    store.updateNodes("c", {{"R", [&] {
                               schema::NodesCompanion c;
                               c.nodeText = text;
                               return c;
                             }()}});
  }
};

TEST_F(HeldMapTest, AHeldMapIsAnnouncedOncePerIntervalAndAtTheEndThenPerCommitAndAUserEditAtOnce) {
  ASSERT_EQ(document("c").nodes.size(), 1);
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  auto timer = std::make_shared<testing::ManualTimerState>();
  MapRefreshThrottle throttle([this] { documents.sendHeldChange("c"); }, std::make_unique<testing::ManualOneShotTimer>(timer));
  documents.holdMap("c");
  // The timer is never fired in this test, so all 30 updates fall into one wait: the first goes
  // out and the rest stay pending.
  for (int batch = 1; batch <= 30; ++batch) {
    rename(QStringLiteral("Batch %1").arg(batch));
    throttle.update(1);
  }
  EXPECT_EQ(changed.count(), 1) << "30 batches in one interval: only the first is announced";
  EXPECT_EQ(document("c").nodes.first().text, "Batch 30") << "documents are still dropped on commit";

  // The user's edit while the run holds the map shows at once.
  changed.clear();
  documents.holdChanges();
  rename("By the user");
  documents.refreshNodes("c", QSet<QString>{"R"});
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(document("c").nodes.first().text, "By the user");

  changed.clear();
  rename("Last batch");
  // The batches' update is still pending here, and this one joins it. The flush must come before
  // the close, which would drop it; releasing the map then adds no second signal.
  throttle.update(1);
  throttle.flush();
  throttle.close();
  documents.releaseMap("c");
  EXPECT_EQ(changed.count(), 1) << "the end announces what waited, once";

  // As the open editor does: each announcement has it read the document again.
  document("c");
  changed.clear();
  rename("After the run 1");
  document("c");
  rename("After the run 2");
  EXPECT_EQ(changed.count(), 2) << "after the hold every commit is announced";
}

} // namespace
} // namespace corvane
