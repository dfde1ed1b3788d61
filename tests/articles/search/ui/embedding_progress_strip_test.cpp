/*
 * Tests the progress strip at three levels: what it shows in each phase, how it estimates the time
 * left, and how its close button stops a running find. The strip and whatever does the work share
 * one EmbeddingProgressNotifier and know nothing else of each other. Progress flows from the
 * worker through the notifier to the strip, and a press of close goes back the same way. The time
 * tests replace the strip's clock, while the last test runs a real coroutine search on the event
 * loop.
 */
#include "articles/search/ui/embedding_progress_strip.h"

#include "app/frame/clamped_text.h"
#include "editor/screen/find_in_map_controller.h"
#include "support/wait_until.h"

#include <QCoroTimer>
#include <QTest>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// What a user would see of the strip at one moment, copied out as plain values so that a table row
// can be compared with it.
struct StripView {
  QString icon;
  QString text;
  bool closable;
  bool counted;
  QString count;
};

StripView viewOf(const EmbeddingProgressStrip& strip) {
  // The values are listed in the order of StripView's fields. The two bools stand side by side, so
  // swapping them would still compile and make the checks lie.
  return {strip.findChild<QLabel*>(QStringLiteral("embedding-progress-icon"))->accessibleName(),
          strip.findChild<ClampedText*>(QStringLiteral("embedding-progress-text"))->text(),
          strip.findChild<QToolButton*>(QStringLiteral("embedding-progress-close"))->isVisibleTo(&strip),
          strip.findChild<QProgressBar*>(QStringLiteral("embedding-progress-bar"))->isVisibleTo(&strip),
          strip.findChild<QLabel*>(QStringLiteral("embedding-progress-count"))->text()};
}

QLabel* remaining(const EmbeddingProgressStrip& strip) {
  return strip.findChild<QLabel*>(QStringLiteral("embedding-progress-remaining"));
}

} // namespace

// Each row gets its own notifier and strip, so no phase inherits anything from the row before it.
TEST(EmbeddingProgressStrip, ShowsEachPhase) {
  struct Case {
    const char* title;
    // The calls that bring a new notifier into the phase. The strip already exists when they run,
    // so the test also shows that it follows changes and doesn't just read the state it was made
    // with.
    std::function<void(EmbeddingProgressNotifier&)> reach;
    QString icon;
    QString text;
    bool closable;
    bool counted;
  };
  // The rows pin down some pairs that are easy to break: ranking still shows the bar but can't be
  // closed, and an error with no text falls back to the word "Error".
  const std::vector<Case> cases{
      {"idle", [](auto&) {}, "sync", "", false, false},
      {"preparing", [](auto& p) { p.start(10); }, "sync", QString::fromUtf8("Preparing semantic index…"), true, true},
      {"indexing", [](auto& p) { p.start(10), p.indexing(3, 10, QStringLiteral("Indexing nodes 3/10 (30%)")); },
       "sync", "Indexing nodes 3/10 (30%)", true, true},
      {"ranking", [](auto& p) { p.start(10), p.indexing(10, 10), p.ranking(); }, "sync",
       QString::fromUtf8("Ranking results…"), false, true},
      {"done", [](auto& p) { p.start(10), p.finish(); }, "done", "Semantic index ready", false, false},
      {"canceled", [](auto& p) { p.start(10), p.cancel(); }, "canceled", "Operation canceled", false, false},
      {"error", [](auto& p) { p.start(10), p.fail(QStringLiteral("Embedding model failed to load: x")); }, "error",
       "Embedding model failed to load: x", false, false},
      {"error without text", [](auto& p) { p.start(10), p.fail(QString()); }, "error", "Error", false, false},
      // Nothing to count yet: no bar.
      {"preparing nothing", [](auto& p) { p.start(0); }, "sync", QString::fromUtf8("Preparing semantic index…"), true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EmbeddingProgressNotifier progress;
    EmbeddingProgressStrip strip(progress);
    strip.show();
    c.reach(progress);
    const StripView view = viewOf(strip);
    EXPECT_EQ(view.icon, c.icon);
    EXPECT_EQ(view.text, c.text);
    EXPECT_EQ(view.closable, c.closable);
    EXPECT_EQ(view.counted, c.counted);
  }
  // The table doesn't compare the count or the bar's value, so one indexing state is checked for
  // them here. Text and value can be read without showing the strip.
  EmbeddingProgressNotifier progress;
  EmbeddingProgressStrip strip(progress);
  progress.start(10);
  progress.indexing(3, 10);
  EXPECT_EQ(viewOf(strip).count, QStringLiteral("3/10 nodes · 30%"));
  EXPECT_EQ(strip.findChild<QProgressBar*>(QStringLiteral("embedding-progress-bar"))->value(), 3);
}

// The estimate is the time gone divided by the nodes done, multiplied by the nodes left. It is
// checked before there is a pace, at two moments of the same count, and after the end.
TEST(EmbeddingProgressStrip, TimeLeftFollowsThePaceSoFar) {
  EmbeddingProgressNotifier progress;
  progress.start(40);
  const QDateTime started = *progress.value().startedAt;
  QDateTime now = started.addSecs(5);
  // The strip asks this lambda for the time, and the lambda reads now by reference, so assigning
  // now moves the strip's clock.
  EmbeddingProgressStrip strip(progress, [&] { return now; });
  // Unlike viewOf(), this test asks isVisible(), which is true only when the strip itself is on
  // screen.
  strip.show();
  auto* ticker = strip.findChild<QTimer*>(QStringLiteral("embedding-progress-ticker"));

  // Nothing done yet: no pace to go by.
  EXPECT_FALSE(remaining(strip)->isVisible());
  // The ticker has no work while there is no estimate to keep up to date.
  EXPECT_FALSE(ticker->isActive());

  progress.indexing(10, 40);
  ASSERT_TRUE(remaining(strip)->isVisible());
  // 10 nodes in 5 s is 0.5 s a node, so the 30 left take 15 s.
  EXPECT_EQ(remaining(strip)->text(), QStringLiteral("~0:00:15 left"));
  EXPECT_TRUE(ticker->isActive());
  now = started.addSecs(8); // the next tick: 30 nodes at 0.8 s each
  // Calling refresh() directly does the work of a tick without waiting for one. The count stays at
  // 10, so the estimate grows just because time has passed.
  strip.refresh();
  EXPECT_EQ(remaining(strip)->text(), QStringLiteral("~0:00:24 left"));

  progress.finish();
  EXPECT_FALSE(remaining(strip)->isVisible());
  EXPECT_FALSE(ticker->isActive());
}

// Calls remainingEstimate() directly with values at the edges, where a division by zero or a
// meaningless answer would otherwise come out.
TEST(EmbeddingProgressStrip, NoEstimateWithoutAPace) {
  EmbeddingProgressNotifier progress;
  progress.start(40);
  const QDateTime started = *progress.value().startedAt;
  struct Case {
    const char* title;
    int done;
    int total;
    qint64 elapsedMs;
    bool estimated;
  };
  // One millisecond is enough for a pace: 10 nodes in 1 ms leave 3 ms for the other 30. With zero
  // time gone or zero nodes done there is none.
  for (const Case& c : {Case{"none done", 0, 40, 5000, false}, Case{"nothing to do", 4, 0, 5000, false},
                        Case{"no time gone", 10, 40, 0, false}, Case{"one millisecond", 10, 40, 1, true}}) {
    SCOPED_TRACE(c.title);
    // A copy is edited by hand, so a row can hold a mix such as 4 done of 0. The start time stays
    // that of the notifier, and the time gone is counted from it.
    EmbeddingProgress value = progress.value();
    value.phase = EmbeddingTaskPhase::indexing;
    value.done = c.done;
    value.total = c.total;
    EXPECT_EQ(remainingEstimate(value, started.addMSecs(c.elapsedMs)).has_value(), c.estimated);
  }
  EmbeddingProgress finished = progress.value();
  // 10 nodes in 5 s would give a pace, so here it is the finished phase that rules out an
  // estimate.
  finished.phase = EmbeddingTaskPhase::done;
  finished.done = 10;
  EXPECT_FALSE(remainingEstimate(finished, started.addSecs(5)));
}

namespace {

// A search that embeds one node after another, each taking a while, and asks before each whether
// it should stop, as an embedding search does.
class SlowIndexingSearch : public SemanticSearch {
 public:
  // The counter belongs to the caller and must outlive the search, which writes to it from its
  // coroutine.
  explicit SlowIndexingSearch(int* embedded) : embedded_(embedded) {}
  QString modelName() const override { return QStringLiteral("slow-model"); }
  QCoro::Task<> prepare(const SemanticSearchRequest&, SemanticSearchReporter& reporter) override {
    constexpr int kNodes = 50;
    reporter.indexingStarted(kNodes);
    for (int done = 1; done <= kNodes; ++done) {
      // Stopping is noticed between nodes. A stop that comes during the sleep still lets that node
      // be counted, and the return skips indexingFinished(), so a stopped run never reports itself
      // as complete.
      if (reporter.stopped()) co_return;
      // Gives control back to the event loop, which is what lets the test click the button while
      // the indexing runs.
      co_await QCoro::sleepFor(15ms);
      ++*embedded_;
      reporter.indexed(done, kNodes);
    }
    reporter.indexingFinished();
  }
  QCoro::Task<QStringList> rank(const SemanticSearchRequest&) override {
    // Counts the calls so that the test can prove that a stopped find never went on to ranking.
    ++ranked;
    co_return QStringList{};
  }
  int ranked = 0;

 private:
  int* embedded_;
};

} // namespace

// Joins a real find controller and a strip through one notifier. The strip is given no reference
// to the find, so its close button can reach the find through the notifier alone.
TEST(EmbeddingProgressStrip, CloseStopsTheFindThatHoldsTheProgress) {
  EmbeddingProgressNotifier progress;
  int embedded = 0;
  auto search = std::make_unique<SlowIndexingSearch>(&embedded);
  // The controller takes ownership of the search below, so the plain pointer is taken first to
  // read the counter later. It is valid as long as the controller keeps the search.
  SlowIndexingSearch* slow = search.get();
  auto find = std::make_shared<FindInMapController>(
      QStringLiteral("map"), QStringLiteral("sheet"), std::move(search),
      [](const QString&, const QString&) { return QList<MapNode>{}; }, progress);
  EmbeddingProgressStrip strip(progress);
  strip.show();

  find->submit(QStringLiteral("trees"));
  // Waits for a few nodes, so that the click comes in the middle of the indexing. At 15 ms or more
  // a node, the 50 nodes leave ample time after the third.
  ASSERT_TRUE(corvane::test::waitUntil([&] { return embedded >= 3; }));
  auto* close = strip.findChild<QToolButton*>(QStringLiteral("embedding-progress-close"));
  ASSERT_TRUE(close->isVisible());
  close->click();

  // The find stopped as if its own Cancel was pressed, and the progress says so.
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::canceled);
  EXPECT_EQ(find->state().message, QStringLiteral("Operation canceled"));
  EXPECT_FALSE(find->state().busy());
  const int embeddedAtStop = embedded;
  // Long enough for about 13 more nodes at 15 ms each, so a search that went on after the stop
  // would be seen.
  QTest::qWait(200);
  // The node being embedded when the stop came may still be stored; none after it.
  EXPECT_LE(embedded, embeddedAtStop + 1);
  EXPECT_EQ(slow->ranked, 0);
  // Checked again after the wait, because a late report from the stopped coroutine could have
  // moved the phase on.
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::canceled);
  EXPECT_FALSE(close->isVisible());
}
