/*
 * Drives a ticker with a hand-set clock to show that it reports elapsed time only while its label
 * is shown.
 */
#include "app/frame/elapsed_ticker.h"

#include <QLabel>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

TEST(ElapsedTicker, RecomputesWhileShownAndChangesNothingOnceHidden) {
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1'000'000, QTimeZone::utc());
  // The clock lambda captures this by reference, so assigning it moves the ticker's time: start
  // plus 7 s is reported as 7s.
  QDateTime now = start.addSecs(5);
  QLabel label;
  QList<std::chrono::milliseconds> shown;
  auto* ticker = new ElapsedTicker(&label, start, [&](std::chrono::milliseconds elapsed) { shown << elapsed; }, [&] { return now; });
  EXPECT_FALSE(ticker->running()) << "a label not yet on screen has no timer";
  ticker->tick();
  EXPECT_TRUE(shown.isEmpty());

  // Showing the label reports 5s without a tick, which is why one tick() call later the list holds
  // two entries.
  label.show();
  EXPECT_TRUE(ticker->running());
  now = start.addSecs(7);
  ticker->tick();
  EXPECT_EQ(shown, (QList<std::chrono::milliseconds>{5s, 7s})) << "shown at once, then on each tick";

  label.hide();
  EXPECT_FALSE(ticker->running());
  now = start.addSecs(9);
  ticker->tick();
  EXPECT_EQ(shown.size(), 2) << "a late tick after the label left the screen changes nothing";
}
