#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>

namespace corvane {

namespace zoom {
inline constexpr double minScale = 0.1;
inline constexpr double maxScale = 4.0;
inline constexpr double stepIn = 1.25;
inline constexpr double stepOut = 0.8;
inline constexpr double fitMaxScale = 1.0;
inline constexpr double fitPadding = 96;
} // namespace zoom

// The scale of a view matrix: the length of its first column (rotation never happens here, but
// the length stays right if it did).
double scaleOf(const QTransform& matrix);

// The matrix zoomed by `factor` about the screen point `focus`, the scale clamped to the zoom
// range: the scene point under `focus` stays under it. Throws ArgumentError for a matrix that
// cannot be inverted.
QTransform zoomTransformAbout(const QTransform& matrix, QPointF focus, double factor);

// The matrix moved by a screen-pixel offset.
QTransform pannedBy(const QTransform& matrix, QPointF screenOffset);

// The matrix at scale `scale` that puts the scene point `scenePoint` at the screen point `at`.
QTransform transformShowing(QPointF scenePoint, double scale, QPointF at);

// The part of the viewport not covered by the overlays along its edges.
struct ViewportInsets {
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct OverlayState {
  bool clipboardHasContent = false;
  bool nodeSelected = false;
  bool aiChangeBannerShown = false;
  double safeAreaBottom = 0;
};

ViewportInsets viewportInsets(const OverlayState& overlays);

// The matrix that shows `content` (scene rectangle) whole in the viewport less the insets, never
// enlarged beyond 100 % nor shrunk below the zoom range; none for an empty viewport.
QTransform fitTransform(const QRectF& content, QSizeF viewport, const ViewportInsets& insets);

// Linear blend of two matrices, entry by entry, for the view animation.
QTransform blendTransforms(const QTransform& from, const QTransform& to, double t);

} // namespace corvane
