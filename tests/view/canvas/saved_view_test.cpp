/*
 * Checks how a canvas transform becomes a stored view and back: a scale plus the distance of the
 * viewport's centre from a root point, in scene units. One test makes the full trip, others cover
 * which stored values are refused or clamped, and the last covers the save time that lets the
 * newest row name the sheet viewed last.
 */
#include "view/canvas/saved_view.h"
#include "view/canvas/view_transform.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace corvane {
namespace {

const QPointF root(3000, 3000);
const QSizeF viewport(800, 600);

TEST(SavedView, ValidOnlyWithAPositiveFiniteScaleAndAFiniteCentre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(isValidSavedView({1, 0, 0}));
  for (const SavedView bad :
       {SavedView{0, 0, 0}, SavedView{-1, 0, 0}, SavedView{nan, 0, 0}, SavedView{1, inf, 0}, SavedView{1, 0, nan}})
    EXPECT_FALSE(isValidSavedView(bad));
}

TEST(SavedView, RoundTripsThroughTheViewCentre) {
  // {400, 300} is the middle of the 800 by 600 viewport, so the centre must read back as the
  // offset from root given here.
  const QTransform matrix = transformShowing(root + QPointF(120, -40), 2, {400, 300});
  const auto view = viewCentreAndScale(matrix, viewport, root);
  ASSERT_TRUE(view);
  EXPECT_DOUBLE_EQ(view->scale, 2);
  EXPECT_NEAR(view->centreDx, 120, 1e-9);
  EXPECT_NEAR(view->centreDy, -40, 1e-9);
  const auto restored = restoredTransform(*view, root, viewport, {root});
  ASSERT_TRUE(restored);
  EXPECT_EQ(*restored, matrix);
  EXPECT_FALSE(viewCentreAndScale(matrix, {0, 600}, root));
}

TEST(SavedView, RestoresClampedAndOnlyWhenANodeStaysInView) {
  const auto huge = restoredTransform({9, 0, 0}, root, viewport, {root});
  ASSERT_TRUE(huge);
  EXPECT_DOUBLE_EQ(scaleOf(*huge), 4.0);
  EXPECT_FALSE(restoredTransform({0, 0, 0}, root, viewport, {root}));
  EXPECT_FALSE(restoredTransform({std::nan(""), 0, 0}, root, viewport, {root}));
  // At scale 1 the view reaches 400 units to either side of its centre, so a centre 50000 units
  // away shows neither node.
  EXPECT_FALSE(restoredTransform({1, 50000, 0}, root, viewport, {root, root + QPointF(200, 0)}));
}

TEST(SavedView, TheSheetViewedLastStaysNewestWithinOneSecond) {
  struct Case {
    qint64 now;
    std::optional<std::pair<QString, qint64>> newest;
    QString sheet;
    qint64 expected;
  };
  // Another sheet's row that is as new as now or newer gives its time plus one, so 105 becomes
  // 106.
  const QList<Case> cases{
      {100, std::nullopt, "A", 100},
      {100, std::pair{QString("A"), qint64(99)}, "B", 100},
      {100, std::pair{QString("A"), qint64(100)}, "B", 101},
      {100, std::pair{QString("A"), qint64(100)}, "A", 100},
      {100, std::pair{QString("B"), qint64(105)}, "A", 106}, // a clock that went back
  };
  for (const Case& c : cases) EXPECT_EQ(savedAtForWrite(c.now, c.newest, c.sheet), c.expected) << c.sheet.toStdString();
}

} // namespace
} // namespace corvane
