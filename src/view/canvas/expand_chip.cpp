/*
 * Measures the chip's text in the chip's own font and places the chip beside its node.
 */
#include "view/canvas/expand_chip.h"

#include "model/text_layout.h"

#include <QFontMetricsF>

namespace corvane {

QFont expandChipFont(const QFont& base) {
  QFont font = fontWithPixelSize(base, 11);
  font.setWeight(QFont::DemiBold);
  return font;
}

ExpandChip expandChipBeside(const QString& nodeId, const QRectF& nodeRect, bool childrenOnLeft, int hiddenCount,
                            const QFont& base) {
  ExpandChip chip{nodeId, hiddenCount, {}};
  const QFontMetricsF metrics(expandChipFont(base));
  // A text 20 wide and 14 high gives a chip of 32 by 18. Beside a node spanning 0 to 100 it starts
  // at x = 106, or at -38 on the left.
  const QSizeF size(metrics.horizontalAdvance(chip.text()) + 12, metrics.height() + 4);
  const double x = childrenOnLeft ? nodeRect.left() - 6 - size.width() : nodeRect.right() + 6;
  chip.rect = QRectF(QPointF(x, nodeRect.center().y() - size.height() / 2), size);
  return chip;
}

} // namespace corvane
