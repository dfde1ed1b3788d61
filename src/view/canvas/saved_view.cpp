/*
 * Turns the canvas matrix into a saved view and back, and picks the timestamp for a saved row.
 * Both directions go through the same validity test, so a value that is not finite is neither
 * produced nor restored. The functions keep no state.
 */
#include "view/canvas/saved_view.h"

#include "view/canvas/view_transform.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace corvane {

bool isValidSavedView(const SavedView& view) {
  return std::isfinite(view.scale) && view.scale > 0 && std::isfinite(view.centreDx) && std::isfinite(view.centreDy);
}

std::optional<SavedView> viewCentreAndScale(const QTransform& matrix, QSizeF viewport, QPointF rootCentre) {
  // Negated comparisons also turn away a NaN size.
  if (!(viewport.width() > 0) || !(viewport.height() > 0)) return std::nullopt;
  bool invertible = false;
  const QTransform inverse = matrix.inverted(&invertible);
  if (!invertible) return std::nullopt;
  const QPointF centre = inverse.map(QPointF(viewport.width() / 2, viewport.height() / 2)) - rootCentre;
  const SavedView view{scaleOf(matrix), centre.x(), centre.y()};
  if (!isValidSavedView(view)) return std::nullopt;
  return view;
}

std::optional<QTransform> restoredTransform(const SavedView& view, QPointF rootCentre, QSizeF viewport,
                                            const QList<QPointF>& nodeCentres) {
  if (!isValidSavedView(view)) return std::nullopt;
  // Clamping comes after the validity test, so it never sees a NaN.
  const double scale = std::clamp(view.scale, zoom::minScale, zoom::maxScale);
  const QPointF scenePoint = rootCentre + QPointF(view.centreDx, view.centreDy);
  const QTransform matrix = transformShowing(scenePoint, scale, QPointF(viewport.width() / 2, viewport.height() / 2));
  const QRectF screen(QPointF(0, 0), viewport);
  const bool showsANode =
      std::any_of(nodeCentres.begin(), nodeCentres.end(), [&](QPointF c) { return screen.contains(matrix.map(c)); });
  if (!showsANode) return std::nullopt;
  return matrix;
}

// With now at 100 and the newest row at 105, the same sheet gets 105 and another gets 106; a
// newest row at 99 gives 100.
qint64 savedAtForWrite(qint64 nowSeconds, const std::optional<std::pair<QString, qint64>>& newestRow,
                       const QString& sheetId) {
  if (!newestRow || newestRow->second < nowSeconds) return nowSeconds;
  return newestRow->first == sheetId ? newestRow->second : newestRow->second + 1;
}

} // namespace corvane
