/*
 * Pure functions that compute where the canvas overlays sit from the viewport size and the space
 * other bars take, keeping a 16 gap to the edges and flooring sizes at zero in small viewports.
 */
#include "view/canvas/overlay_geometry.h"

#include <algorithm>

namespace corvane {

// With a viewport 300 high and insets of 60 and 50, 190 is left: the controls are shown, but
// compact.
ZoomControlsPlacement zoomControlsPlacement(QSizeF viewport, const ViewportInsets& insets, double safeAreaRight) {
  ZoomControlsPlacement placement;
  const double height = viewport.height() - insets.top - insets.bottom;
  placement.shown = height >= 104;
  placement.compact = height < 201;
  const double right = viewport.width() - safeAreaRight - 16;
  placement.area = QRectF(QPointF(right - 48, insets.top), QPointF(right, insets.top + std::max(height, 0.0)));
  return placement;
}

// A viewport 1000 wide gives 680 starting at 160; one 500 wide gives 468 starting at 16.
QRectF findBarRect(QSizeF viewport, double height) {
  const double width = std::min(viewport.width() - 32, 680.0);
  return {(viewport.width() - width) / 2, 16, std::max(width, 0.0), height};
}

QRectF clipboardBannerRect(QSizeF viewport, double height) {
  return {16, 84, std::max(viewport.width() - 32, 0.0), height};
}

QRectF nodeActionBarRect(QSizeF viewport, double height, double safeAreaBottom, double bottomPanelHeight) {
  const double bottom = viewport.height() - (std::max(safeAreaBottom, bottomPanelHeight) + 16);
  return {16, bottom - height, std::max(viewport.width() - 32, 0.0), height};
}

QRectF aiChangeBannerRect(QSizeF viewport, double height, bool nodeSelected, double bottomPanelHeight) {
  const double bottom = viewport.height() - ((nodeSelected ? 72 : 16) + bottomPanelHeight);
  return {16, bottom - height, std::max(viewport.width() - 32, 0.0), height};
}

} // namespace corvane
