/*
 * Checks how a scroll position becomes a pair of flags, at the top and at the bottom, and how
 * those flags reach listeners. A pure rule computes the flags, a tracker watches a scroll area,
 * and a notifier holds the latest value and signals changes. Much of the care is about lifetimes:
 * the area, the tracker's notifier or both may go away first. Events are processed after layout
 * changes so that the scroll bar ranges are up to date before they are read.
 */
#include "app/frame/scroll_edge_tracker.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Positions beyond an end count as at it, and an empty range is at both ends. In 10..10.2 an
// offset of 10.3 is within half a pixel of the top and past the bottom, so both hold. NaN makes
// false each flag that depends on it: a NaN maximum still leaves the top flag true. With three
// infinities neither flag holds, as inf - inf is NaN.
TEST(ScrollEdgeRule, HalfAPixelFromAnEndCountsAsAtIt) {
  const struct {
    double offset, minimum, maximum;
    bool atTop, atBottom;
  } cases[] = {
      {0.4, 0, 100, true, false},    {0.6, 0, 100, false, false},   {99.6, 0, 100, false, true},
      {99.4, 0, 100, false, false},  {-30, 0, 100, true, false},    {130, 0, 100, false, true},
      {50, 50, 50, true, true},      {10.3, 10, 10.2, true, true},  {nan, 0, 100, false, false},
      {0, nan, 100, false, false},   {0, 0, nan, true, false},      {-inf, 0, 100, true, false},
      {inf, inf, inf, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scrollEdgesAt(c.offset, c.minimum, c.maximum), (ScrollEdges{c.atTop, c.atBottom}))
        << c.offset << " in " << c.minimum << ".." << c.maximum;
  }
}

TEST(ScrollEdgeNotifier, TellsChangesOnlyAndNothingOnceDisposed) {
  ScrollEdgeNotifier notifier;
  // Before anything is tracked, the value is that of content that fits.
  EXPECT_EQ(notifier.value(), (ScrollEdges{true, true}));
  int told = 0;
  QObject::connect(&notifier, &ScrollEdgeNotifier::changed, [&] { ++told; });
  notifier.setValue({false, true});
  // Setting an equal value again must not signal, so the count stays at 1.
  notifier.setValue({false, true});
  EXPECT_EQ(told, 1);
  notifier.dispose();
  // After dispose a new value is dropped, not just left unannounced: the stored flags stay as they
  // were.
  notifier.setValue({true, false});
  EXPECT_EQ(notifier.value(), (ScrollEdges{false, true}));
  EXPECT_EQ(told, 1);
}

// A 200 px high area over a column of the given content height, with a wide label in a nested
// area that scrolls sideways.
struct TrackedArea {
  explicit TrackedArea(int contentHeight) {
    area->resize(300, 200);
    // Keeps the content at its fixed height, so that 1000 px in a 200 px high area really needs
    // scrolling.
    area->setWidgetResizable(false);
    content->setFixedSize(280, contentHeight);
    area->setWidget(content);
    new ScrollEdgeTracker(&notifier, area);
    area->show();
    QApplication::processEvents();
  }
  // Members are destroyed after this body, so `notifier` is still alive while the area is torn
  // down.
  ~TrackedArea() { delete area; }
  QScrollBar* bar() const { return area->verticalScrollBar(); }

  ScrollEdgeNotifier notifier;
  QScrollArea* area = new QScrollArea;
  QWidget* content = new QWidget;
};

TEST(ScrollEdgeTracker, FollowsTheVerticalBarAndItsRange) {
  TrackedArea tracked(1000);
  EXPECT_EQ(tracked.notifier.value(), (ScrollEdges{true, false}));
  tracked.bar()->setValue(tracked.bar()->maximum());
  EXPECT_EQ(tracked.notifier.value(), (ScrollEdges{false, true}));
  tracked.bar()->setValue(0);

  // 50 px fits into the 200 px area, so the range shrinks to nothing while the bar stays at 0.
  // Only the change of range can tell the tracker about it.
  tracked.content->setFixedSize(280, 50);
  QApplication::processEvents();
  EXPECT_EQ(tracked.bar()->value(), 0) << "nothing scrolled";
  EXPECT_EQ(tracked.notifier.value(), (ScrollEdges{true, true})) << "content that fits is at both edges";
}

TEST(ScrollEdgeTracker, SidewaysAndNestedScrollingChangeNothing) {
  TrackedArea tracked(1000);
  // Wider than the 300 px area, so the outer area gets a sideways range as well.
  tracked.content->setFixedSize(900, 1000);
  auto* inner = new QScrollArea(tracked.content);
  inner->setGeometry(0, 0, 250, 150);
  auto* wide = new QLabel(QString(400, u'x'));
  wide->setFixedSize(3000, 600);
  inner->setWidget(wide);
  inner->show();
  QApplication::processEvents();
  // 40 is away from both ends, so a scroll wrongly taken for the outer vertical one would turn one
  // of the two false flags true.
  tracked.bar()->setValue(40);
  const ScrollEdges before = tracked.notifier.value();
  ASSERT_EQ(before, (ScrollEdges{false, false}));

  inner->horizontalScrollBar()->setValue(inner->horizontalScrollBar()->maximum());
  inner->verticalScrollBar()->setValue(inner->verticalScrollBar()->maximum());
  tracked.area->horizontalScrollBar()->setValue(tracked.area->horizontalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_EQ(tracked.notifier.value(), before);
}

// Deleting the area leaves the last flags in place; the reset to both edges comes when events are
// next processed. Disposing the notifier in between must cancel that reset, and the loop runs both
// outcomes.
TEST(ScrollEdgeTracker, RemovalResetsAfterTheTurnUnlessDisposed) {
  for (const bool disposeInSameTurn : {false, true}) {
    SCOPED_TRACE(disposeInSameTurn ? "disposed in the same turn" : "kept");
    ScrollEdgeNotifier notifier;
    auto* area = new QScrollArea;
    area->resize(300, 200);
    auto* content = new QWidget;
    content->setFixedSize(280, 1000);
    area->setWidget(content);
    new ScrollEdgeTracker(&notifier, area);
    area->show();
    QApplication::processEvents();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_EQ(notifier.value(), (ScrollEdges{false, true}));

    delete area;
    EXPECT_EQ(notifier.value(), (ScrollEdges{false, true})) << "no listener runs while the area goes";
    if (disposeInSameTurn) notifier.dispose();
    QApplication::processEvents();
    EXPECT_EQ(notifier.value(), disposeInSameTurn ? (ScrollEdges{false, true}) : (ScrollEdges{true, true}));
  }
}

TEST(ScrollEdgeTracker, ANotifierGoneFirstIsLeftAlone) {
  auto* notifier = new ScrollEdgeNotifier;
  TrackedArea tracked(1000);
  // A second tracker on the same area, whose notifier is deleted before the bar moves. The first
  // tracker must still report the move.
  new ScrollEdgeTracker(notifier, tracked.area);
  delete notifier;
  tracked.bar()->setValue(tracked.bar()->maximum());
  EXPECT_EQ(tracked.notifier.value(), (ScrollEdges{false, true}));
}

} // namespace
