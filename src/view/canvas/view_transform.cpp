/*
 * Builds view matrices that map scene points to screen points, for zooming, panning, fitting and
 * animating. The functions keep no state: each takes its matrices and returns a new one. Fitting
 * takes the insets worked out from the overlays, picks a scale, and leaves the placing to
 * transformShowing.
 */
#include "view/canvas/view_transform.h"

#include "app/log/errors.h"

#include <algorithm>
#include <cmath>

namespace corvane {

double scaleOf(const QTransform& matrix) { return std::hypot(matrix.m11(), matrix.m12()); }

QTransform zoomTransformAbout(const QTransform& matrix, QPointF focus, double factor) {
  bool invertible = false;
  const QTransform inverse = matrix.inverted(&invertible);
  if (!invertible) throw ArgumentError(QStringLiteral("The view matrix cannot be inverted"));
  const double scale = scaleOf(matrix);
  // Clamps the resulting scale, not the factor: at scale 2 a factor of 4 asks for 8, gets 4, and
  // the step applied below is 4 / 2 = 2.
  const double next = std::clamp(factor * scale, zoom::minScale, zoom::maxScale);
  const QPointF p = inverse.map(focus);
  // Qt composes row-vector style: a * b applies a first, so the scene-side steps come first.
  QTransform about;
  about.translate(p.x(), p.y());
  about.scale(next / scale, next / scale);
  about.translate(-p.x(), -p.y());
  return about * matrix;
}

QTransform pannedBy(const QTransform& matrix, QPointF screenOffset) {
  return matrix * QTransform::fromTranslate(screenOffset.x(), screenOffset.y());
}

QTransform transformShowing(QPointF scenePoint, double scale, QPointF at) {
  // The offsets solve point * scale + offset = at: scene x 10 at scale 2 shown at screen x 100
  // needs an offset of 80.
  return QTransform(scale, 0, 0, scale, at.x() - scenePoint.x() * scale, at.y() - scenePoint.y() * scale);
}

ViewportInsets viewportInsets(const OverlayState& overlays) {
  ViewportInsets insets;
  insets.top = 92 + (overlays.clipboardHasContent ? 56 : 0);
  insets.right = 64;
  insets.bottom =
      overlays.safeAreaBottom + 16 + (overlays.nodeSelected ? 64 : 0) + (overlays.aiChangeBannerShown ? 64 : 0);
  return insets;
}

QTransform fitTransform(const QRectF& content, QSizeF viewport, const ViewportInsets& insets) {
  const QRectF available(0, insets.top, viewport.width() - insets.right,
                         viewport.height() - insets.top - insets.bottom);
  // The floors of 1 prevent division by zero for empty content and a negative scale for a tiny
  // viewport. With 1000 available and a padding of 96, content 1808 wide gives 904 / 1808 = 0.5;
  // the smaller of the two axes then wins, so both fit.
  const double sx = std::max(available.width() - zoom::fitPadding, 1.0) / std::max(content.width(), 1.0);
  const double sy = std::max(available.height() - zoom::fitPadding, 1.0) / std::max(content.height(), 1.0);
  const double scale = std::clamp(std::min(sx, sy), zoom::minScale, zoom::fitMaxScale);
  return transformShowing(content.center(), scale, available.center());
}

QTransform blendTransforms(const QTransform& from, const QTransform& to, double t) {
  const auto mix = [t](double a, double b) { return a + (b - a) * t; };
  return QTransform(mix(from.m11(), to.m11()), mix(from.m12(), to.m12()), mix(from.m13(), to.m13()),
                    mix(from.m21(), to.m21()), mix(from.m22(), to.m22()), mix(from.m23(), to.m23()),
                    mix(from.m31(), to.m31()), mix(from.m32(), to.m32()), mix(from.m33(), to.m33()));
}

} // namespace corvane
