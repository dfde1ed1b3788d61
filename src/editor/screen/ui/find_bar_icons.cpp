/*
 * Draws the find bar's pictures as plain strokes and packs each into an icon with one pixmap for
 * pixel ratio 1 and one for ratio 2. findBarIcon prepares pixmap, scale and pen; draw adds the
 * strokes in grid units.
 */
#include "editor/screen/ui/find_bar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace corvane {

namespace {

// Draws on a 24 by 24 grid.
void draw(QPainter& painter, FindBarIcon icon) {
  switch (icon) {
    case FindBarIcon::search:
      painter.drawEllipse(QPointF(10, 10), 6, 6);
      painter.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
      return;
    case FindBarIcon::clear:
      painter.drawLine(QPointF(6, 6), QPointF(18, 18));
      painter.drawLine(QPointF(18, 6), QPointF(6, 18));
      return;
    case FindBarIcon::previous:
    case FindBarIcon::next: {
      // y grows downwards: a tip at 8 above a base at 15 points up, a tip at 16 below a base at 9
      // points down.
      const double tip = icon == FindBarIcon::previous ? 8 : 16;
      const double base = icon == FindBarIcon::previous ? 15 : 9;
      QPainterPath chevron;
      chevron.moveTo(6, base);
      chevron.lineTo(12, tip);
      chevron.lineTo(18, base);
      painter.drawPath(chevron);
      return;
    }
  }
}

} // namespace

QIcon findBarIcon(FindBarIcon icon, const QColor& color, int size) {
  QIcon result;
  for (const int ratio : {1, 2}) {
    QPixmap pixmap(size * ratio, size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pixel ratio already doubles the coordinates, so only `size` counts here: size 18 scales
    // by 0.75, and the pen of 2 becomes 1.5 logical pixels.
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter, icon);
    painter.end();
    result.addPixmap(pixmap);
  }
  return result;
}

} // namespace corvane
