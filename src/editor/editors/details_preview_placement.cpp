#include "editor/editors/details_preview_placement.h"

#include <algorithm>

namespace corvane {

double detailsPreviewScale(double zoom) { return std::max(zoom, 1.0); }

DetailsPreviewPlacement placeDetailsPreview(const QRectF& node, double scale, const QSizeF& overlay) {
  const double s = detailsPreviewScale(scale);
  DetailsPreviewPlacement placement;
  placement.width = std::min(320 * s, overlay.width() - 16);
  placement.left = std::clamp(node.left(), 8.0, std::max(8.0, overlay.width() - placement.width - 8));
  const double wanted = 280 * s;
  const double spaceBelow = overlay.height() - (node.bottom() + 8) - 8;
  const double spaceAbove = node.top() - 16;
  placement.below = wanted <= spaceBelow || spaceBelow >= spaceAbove;
  placement.maxHeight = std::min(wanted, placement.below ? spaceBelow : spaceAbove);
  placement.anchorY = placement.below ? node.bottom() + 8 : node.top() - 8;
  return placement;
}

} // namespace corvane
