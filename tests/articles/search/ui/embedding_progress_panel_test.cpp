/*
 * Drives an EmbeddingProgressNotifier through its phases and reads what the panel shows from its
 * child widgets, found by object name. The panel gets its clock and its cancel action as
 * callbacks, so the tests set the time by assigning a variable and count the cancels. The first
 * test follows one task from idle to failure, the second checks the timer that keeps the elapsed
 * time moving.
 */
#include "articles/search/ui/embedding_progress_panel.h"

#include "app/log/time_text.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// The names are the panel's object names. An unknown name gives null, which shown() would
// dereference.
QLabel* row(const EmbeddingProgressPanel& panel, const char* name) {
  return panel.findChild<QLabel*>(QString::fromLatin1(name));
}

// The text of a row, or "-" when the row is hidden.
QString shown(const EmbeddingProgressPanel& panel, const char* name) {
  // The tests never show the panel, so isVisible() would be false for every row. isVisibleTo()
  // tells whether the row would appear once the panel does.
  QLabel* value = row(panel, name);
  return value->isVisibleTo(&panel) ? value->text() : QStringLiteral("-");
}

TEST(EmbeddingProgressPanelTest, ShowsTheRowsThatApplyAndCancelsThroughTheScreen) {
  EmbeddingProgressNotifier progress;
  QDateTime now = QDateTime::currentDateTime();
  int cancels = 0;
  EmbeddingProgressPanel panel(progress, [&] { ++cancels; }, [&] { return now; });
  QSignalSpy closes(&panel, &EmbeddingProgressPanel::closeRequested);
  auto* cancel = panel.findChild<QPushButton*>(QStringLiteral("embedding-progress-cancel"));

  EXPECT_EQ(shown(panel, "embedding-progress-phase"), QStringLiteral("Idle"));
  for (const char* name : {"embedding-progress-progress", "embedding-progress-elapsed", "embedding-progress-remaining",
                           "embedding-progress-status", "embedding-progress-error"})
    EXPECT_EQ(shown(panel, name), QStringLiteral("-")) << name;
  EXPECT_FALSE(cancel->isVisibleTo(&panel));

  progress.start(10);
  // The start time is read back from the notifier, so the elapsed time is exactly 8 s however long
  // the test itself takes.
  const QDateTime started = *progress.value().startedAt;
  now = started.addSecs(8);
  progress.indexing(4, 10);
  EXPECT_EQ(shown(panel, "embedding-progress-phase"), QStringLiteral("Indexing"));
  EXPECT_EQ(shown(panel, "embedding-progress-progress"), QStringLiteral("4/10 nodes (40%)"));
  EXPECT_EQ(shown(panel, "embedding-progress-elapsed"), formatDurationHms(8s));
  // 4 nodes in 8 s is 2 s a node, so the 6 nodes left need 12 s.
  EXPECT_EQ(shown(panel, "embedding-progress-remaining"), u'~' + formatDurationHms(12s) + QStringLiteral(" left"));
  EXPECT_EQ(shown(panel, "embedding-progress-status"), QStringLiteral("Indexing nodes 4/10…"));
  ASSERT_TRUE(cancel->isVisibleTo(&panel));

  cancel->click();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(closes.count(), 1);

  progress.fail(QStringLiteral("disk full"));
  EXPECT_EQ(shown(panel, "embedding-progress-error"), QStringLiteral("disk full"));
  // A failed task has nothing left to wait for, so the estimate goes away together with the cancel
  // button.
  EXPECT_EQ(shown(panel, "embedding-progress-remaining"), QStringLiteral("-"));
  EXPECT_FALSE(cancel->isVisibleTo(&panel));
}

TEST(EmbeddingProgressPanelTest, ElapsedTicksWhileWorking) {
  EmbeddingProgressNotifier progress;
  QDateTime now = QDateTime::currentDateTime();
  EmbeddingProgressPanel panel(progress, {}, [&] { return now; });
  progress.start(5);
  // The clock moves after the last progress event, so no notification brings the new time to the
  // panel. The row can reach 3 s only through a tick of the panel's timer, for which the wait runs
  // the event loop.
  now = progress.value().startedAt->addSecs(3);
  auto* ticker = panel.findChild<QTimer*>(QStringLiteral("embedding-progress-panel-ticker"));
  ASSERT_TRUE(ticker->isActive());
  ASSERT_TRUE(test::waitUntil([&] { return shown(panel, "embedding-progress-elapsed") == formatDurationHms(3s); }, 3s));
  progress.finish();
  EXPECT_FALSE(ticker->isActive());
}

} // namespace
