#pragma once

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

} // namespace corvane
