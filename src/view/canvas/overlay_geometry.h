#pragma once

#include "view/canvas/view_transform.h"

#include <QRectF>
#include <QSizeF>

namespace corvane {

// Where the canvas overlays go in a viewport of `viewport` (widget coordinates).
struct ZoomControlsPlacement {
  bool shown = false;
  bool compact = false; // no zoom level, no fit button
  QRectF area;          // the column it may use along the right edge
};

ZoomControlsPlacement zoomControlsPlacement(QSizeF viewport, const ViewportInsets& insets, double safeAreaRight);

// The find bar: 16 from the top, left and right, at most 680 wide, centred; `height` its own.
QRectF findBarRect(QSizeF viewport, double height);
// The compact clipboard banner, 84 from the top, 16 from the sides.
QRectF clipboardBannerRect(QSizeF viewport, double height);
// The node action bar across the bottom, above the safe area or the editor's bottom panel.
QRectF nodeActionBarRect(QSizeF viewport, double height, double safeAreaBottom, double bottomPanelHeight);
// The AI change banner above the action bar (when a node is selected) or the bottom edge.
QRectF aiChangeBannerRect(QSizeF viewport, double height, bool nodeSelected, double bottomPanelHeight);

} // namespace corvane
