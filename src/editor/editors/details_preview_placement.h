#pragma once

#include "model/map_node.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>

namespace corvane {

// Where the details popup of a node goes in the window's overlay: `width` and
// `maxHeight` are its box, `left` its left edge, and `top` or `bottom` the edge
// next to the node.
struct DetailsPreviewPlacement {
  double left = 0;
  double width = 0;
  double maxHeight = 0;
  bool below = true;
  // The popup's top edge when below, its bottom edge when above.
  double anchorY = 0;

  bool operator==(const DetailsPreviewPlacement&) const = default;
};

// `node` is the node's box on screen in overlay coordinates, `scale` the canvas
// zoom. The popup grows with the zoom but never shrinks below its size at 1, so
// a zoomed-out map still gets a readable one.
DetailsPreviewPlacement placeDetailsPreview(const QRectF& node, double scale, const QSizeF& overlay);

// The popup's scale for a canvas zoom: the zoom, at least 1.
double detailsPreviewScale(double zoom);

// What decides a node's details preview: its text width (the maximum width, 200 when unset, at
// least 320 for the root), its font size (13, or 15 for the root, when unset), the preview's
// font size (two smaller, within 9 to 11) and its horizontal margin (12 when unset).
struct DetailsPreviewMetrics {
  double textWidth = 200;
  double nodeFontSize = 13;
  double previewFontSize = 11;
  double margin = 12;
};
DetailsPreviewMetrics detailsPreviewMetrics(const MapNode& node, bool isRoot);

// Whether the details need the popup: their plain text does not fit in two italic lines of the
// preview font within the node's text width less its margins. Empty details never do.
bool detailsNeedPreview(const QString& detailsHtml, const DetailsPreviewMetrics& metrics, const QFont& baseFont);

} // namespace corvane
