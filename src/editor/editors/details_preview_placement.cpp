/*
 * Works out where a node's details popup goes and whether it is needed at all, using numbers and
 * text layout without creating a widget. Placement takes the node's box, the zoom and the overlay
 * size, and picks the side of the node and the height cap. The need check takes metrics derived
 * from the node's style and counts wrapped lines with them. No state is kept between calls.
 */
#include "editor/editors/details_preview_placement.h"

#include "model/html_subset_text.h"
#include "model/text_layout.h"

#include <algorithm>
#include <cmath>

namespace corvane {

double detailsPreviewScale(double zoom) { return std::max(zoom, 1.0); }

DetailsPreviewPlacement placeDetailsPreview(const QRectF& node, double scale, const QSizeF& overlay) {
  const double s = detailsPreviewScale(scale);
  DetailsPreviewPlacement placement;
  // Leaves 8 free on either side: at scale 2 in an overlay 500 wide, 640 is cut to 484.
  placement.width = std::min(320 * s, overlay.width() - 16);
  // The inner max keeps the upper bound from falling under 8 in a narrow overlay, because
  // std::clamp is undefined when its bounds cross.
  placement.left = std::clamp(node.left(), 8.0, std::max(8.0, overlay.width() - placement.width - 8));
  const double wanted = 280 * s;
  const double spaceBelow = overlay.height() - (node.bottom() + 8) - 8;
  const double spaceAbove = node.top() - 16;
  // Below wins if the full height fits there or if it has at least as much room as above. With a
  // node from 460 to 500 in an overlay 700 high at scale 1, 184 is free below and 444 above, so
  // the popup of 280 goes above with its bottom edge at 452.
  placement.below = wanted <= spaceBelow || spaceBelow >= spaceAbove;
  placement.maxHeight = std::min(wanted, placement.below ? spaceBelow : spaceAbove);
  placement.anchorY = placement.below ? node.bottom() + 8 : node.top() - 8;
  return placement;
}

DetailsPreviewMetrics detailsPreviewMetrics(const MapNode& node, bool isRoot) {
  DetailsPreviewMetrics metrics;
  metrics.textWidth = node.style.maxWidth.value_or(200);
  if (isRoot) metrics.textWidth = std::max(metrics.textWidth, 320.0);
  metrics.nodeFontSize = node.style.fontSize.value_or(isRoot ? 15 : 13);
  metrics.previewFontSize = std::clamp(metrics.nodeFontSize - 2, 9.0, 11.0);
  metrics.margin = node.style.horizontalMargin.value_or(12);
  return metrics;
}

bool detailsNeedPreview(const QString& detailsHtml, const DetailsPreviewMetrics& metrics, const QFont& baseFont) {
  const QString plain = htmlToPlainText(detailsHtml);
  if (plain.trimmed().isEmpty()) return false;
  QFont font = baseFont;
  // Qt needs a pixel size above zero, whatever metrics the caller filled in.
  font.setPixelSize(std::max(1, int(std::lround(metrics.previewFontSize))));
  font.setItalic(true);
  // Wrapped as node texts are, so that the preview agrees with what the node shows.
  const std::unique_ptr<QTextLayout> layout = wrappingTextLayout(plain, font);
  const double width = std::max(1.0, metrics.textWidth - 2 * metrics.margin);
  int lines = 0;
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(width);
    // The third line settles the answer, so long details are not laid out to their end.
    if (++lines > 2) break;
  }
  layout->endLayout();
  return lines > 2;
}

} // namespace corvane
