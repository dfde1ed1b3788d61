/*
 * Strokes four small glyphs onto the caller's painter at fixed coordinates; pen, brush, scale and
 * antialiasing are left as the painter carries them.
 */
#include "analysis/runs/extend/ui/extend_from_code_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

void drawCodeBrackets(QPainter& painter) {
  painter.drawPolyline(QPolygonF({QPointF(8, 6), QPointF(2, 12), QPointF(8, 18)}));
  painter.drawPolyline(QPolygonF({QPointF(16, 6), QPointF(22, 12), QPointF(16, 18)}));
  painter.drawLine(QPointF(14, 4), QPointF(10, 20));
}

void drawPlus(QPainter& painter) {
  painter.drawLine(QPointF(12, 5), QPointF(12, 19));
  painter.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void drawPencil(QPainter& painter) {
  QPainterPath pencil;
  pencil.moveTo(4, 20);
  pencil.lineTo(5, 15);
  pencil.lineTo(16, 4);
  pencil.lineTo(20, 8);
  pencil.lineTo(9, 19);
  // Draws the last edge, from (9, 19) back to the tip at (4, 20).
  pencil.closeSubpath();
  painter.drawPath(pencil);
  painter.drawLine(QPointF(14, 6), QPointF(18, 10));
}

void drawPerson(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 8), 4, 4);
  QPainterPath shoulders;
  shoulders.moveTo(4, 21);
  // Two mirrored curves meet at (12, 14); the outline stays open at the bottom.
  shoulders.cubicTo(4, 15, 8, 14, 12, 14);
  shoulders.cubicTo(16, 14, 20, 15, 20, 21);
  painter.drawPath(shoulders);
}

} // namespace corvane
