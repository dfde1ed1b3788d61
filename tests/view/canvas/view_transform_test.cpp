/*
 * Pins the arithmetic that maps the scene onto the viewport: zooming about a point, fitting a
 * rectangle between insets, placing overlays and blending two transforms. The insets link these
 * parts, since the space kept free at the edges decides both where a fitted rectangle lies and
 * whether the zoom controls have room. Zooming keeps the scale between 0.1 and 4, while fitting
 * never goes above 1.
 */
#include "view/canvas/overlay_geometry.h"
#include "view/canvas/view_transform.h"

#include "app/log/errors.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ZoomTransform, KeepsTheFocusedScenePointAndClampsTheScale) {
  const QTransform start = transformShowing({3000, 3000}, 1, {400, 300});
  const QPointF focus(123, 77);
  // The inverse matrix gives the scene point under the focus; after zooming, that point must still
  // land on (123, 77).
  const QPointF under = start.inverted().map(focus);
  const QTransform zoomed = zoomTransformAbout(start, focus, 1.25);
  EXPECT_DOUBLE_EQ(scaleOf(zoomed), 1.25);
  EXPECT_NEAR(zoomed.map(under).x(), focus.x(), 1e-9);
  EXPECT_NEAR(zoomed.map(under).y(), focus.y(), 1e-9);

  struct Case {
    double scale, factor, expected;
  };
  // The products 5, 0.08, 35 and 0.002 all fall outside the range, so they end at 4 or 0.1.
  for (const Case c : {Case{4.0, 1.25, 4.0}, Case{0.1, 0.8, 0.1}, Case{3.5, 10, 4.0}, Case{0.2, 0.01, 0.1}}) {
    EXPECT_DOUBLE_EQ(scaleOf(zoomTransformAbout(QTransform::fromScale(c.scale, c.scale), focus, c.factor)), c.expected);
  }
  // A matrix of zeros has no inverse, so no scene point can be found under the focus.
  EXPECT_THROW(zoomTransformAbout(QTransform(0, 0, 0, 0, 0, 0), focus, 2), ArgumentError);
}

TEST(ZoomTransform, QuickStepsCompoundOnTheTarget) {
  QTransform base;
  for (int i = 0; i < 2; ++i) base = zoomTransformAbout(base, {400, 300}, zoom::stepIn);
  EXPECT_DOUBLE_EQ(scaleOf(base), 1.5625);
}

TEST(Insets, GrowWithTheClipboardTheSelectionAndTheBanner) {
  const ViewportInsets plain = viewportInsets({});
  EXPECT_EQ(plain.top, 92);
  EXPECT_EQ(plain.right, 64);
  EXPECT_EQ(plain.bottom, 16);
  const ViewportInsets busy = viewportInsets({true, true, true, 10});
  EXPECT_EQ(busy.top, 148);
  EXPECT_EQ(busy.bottom, 10 + 16 + 64 + 64);
}

TEST(FitTransform, NeverEnlargesCentresBetweenTheInsetsAndStopsAtTenPercent) {
  const QSizeF viewport(1000, 800);
  const ViewportInsets insets = viewportInsets({});
  const QRectF small(2900, 2950, 200, 100);
  const QTransform fit = fitTransform(small, viewport, insets);
  EXPECT_DOUBLE_EQ(scaleOf(fit), 1.0);
  // The insets leave 936 by 692 pixels, whose centre is (468, 438) and not the viewport's own
  // (500, 400).
  const QRectF available(0, 92, 1000 - 64, 800 - 92 - 16);
  EXPECT_EQ(fit.map(small.center()), available.center());
  EXPECT_DOUBLE_EQ(scaleOf(fitTransform(QRectF(0, 0, 1e6, 1e6), viewport, insets)), 0.1);

  // Clipboard full and a node selected: 148 px stay free at the top, safe area + 80 at the bottom.
  const ViewportInsets crowded = viewportInsets({true, true, false, 20});
  const QRectF tall(0, 0, 10, 4000);
  const QTransform tallFit = fitTransform(tall, viewport, crowded);
  const double s = scaleOf(tallFit);
  // 800 - 148 - 100 leaves 552, and a margin of 48 at each end leaves 456, so the scale is 0.114,
  // just above the 0.1 floor.
  EXPECT_NEAR(s, (800 - 148 - 100 - 96) / 4000.0, 1e-12);
  EXPECT_NEAR(tallFit.map(tall.topLeft()).y(), 148 + 48, 1e-9);
  EXPECT_NEAR(800 - tallFit.map(tall.bottomLeft()).y(), 20 + 80 + 48, 1e-9);
}

TEST(OverlayGeometry, ZoomControlsHideOrShrinkWithTheRoom) {
  struct Case {
    double height;
    bool shown, compact;
  };
  const ViewportInsets insets = viewportInsets({});
  // Less the insets, the heights leave 103, 104, 200 and 201: below 104 the controls are hidden,
  // and up to 200 they are compact.
  for (const Case c : {Case{92 + 16 + 103, false, true}, Case{92 + 16 + 104, true, true},
                       Case{92 + 16 + 200, true, true}, Case{92 + 16 + 201, true, false}}) {
    const auto placement = zoomControlsPlacement({800, c.height}, insets, 0);
    EXPECT_EQ(placement.shown, c.shown) << c.height;
    EXPECT_EQ(placement.compact, c.compact) << c.height;
  }
  // The width stops at 680, which leaves 660 on each side; a viewport 500 wide keeps 16 on each
  // side instead, giving 468.
  EXPECT_EQ(findBarRect({2000, 800}, 40), QRectF(660, 16, 680, 40));
  EXPECT_EQ(findBarRect({500, 800}, 40), QRectF(16, 16, 468, 40));
  EXPECT_EQ(aiChangeBannerRect({500, 800}, 40, true, 100).bottom(), 800 - 172);
  EXPECT_EQ(nodeActionBarRect({500, 800}, 40, 10, 0).bottom(), 800 - 26);
}

TEST(BlendTransforms, RunsFromOneMatrixToTheOther) {
  const QTransform a = QTransform::fromScale(1, 1);
  const QTransform b = QTransform(2, 0, 0, 2, 100, 50);
  EXPECT_EQ(blendTransforms(a, b, 0), a);
  EXPECT_EQ(blendTransforms(a, b, 1), b);
  // The entries move linearly: halfway, a scale from 1 to 2 is 1.5 and the offset is (50, 25).
  EXPECT_EQ(blendTransforms(a, b, 0.5), QTransform(1.5, 0, 0, 1.5, 50, 25));
}

} // namespace
} // namespace corvane
