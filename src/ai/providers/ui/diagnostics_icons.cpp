/*
 * Strokes each picture from plain lines, arcs and ellipses. No function sets a pen or a brush or
 * keeps any state, so colour, line width and scale come from the painter the caller prepared.
 */
#include "ai/providers/ui/diagnostics_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

void drawCheckMark(QPainter& painter) {
  QPainterPath tick;
  tick.moveTo(5, 12.5);
  tick.lineTo(10, 17.5);
  tick.lineTo(19, 7);
  painter.drawPath(tick);
}

void drawFailedMark(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  painter.drawLine(QPointF(9, 9), QPointF(15, 15));
  painter.drawLine(QPointF(15, 9), QPointF(9, 15));
}

void drawOpenCircle(QPainter& painter) { painter.drawEllipse(QPointF(12, 12), 8, 8); }

void drawRefreshArrow(QPainter& painter) {
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From 60 the
  // arc runs 270 degrees to 330, which leaves a quarter open on the right.
  painter.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 270 * 16);
  QPainterPath head;
  head.moveTo(13.5, 3);
  head.lineTo(16.5, 5.5);
  head.lineTo(13.5, 8.5);
  painter.drawPath(head);
}

void drawNetworkCheck(QPainter& painter) {
  painter.drawEllipse(QPointF(6, 6), 2.5, 2.5);
  painter.drawEllipse(QPointF(6, 18), 2.5, 2.5);
  painter.drawEllipse(QPointF(13, 12), 2.5, 2.5);
  painter.drawLine(QPointF(8, 7.5), QPointF(11, 10.5));
  painter.drawLine(QPointF(8, 16.5), QPointF(11, 13.5));
  QPainterPath tick;
  tick.moveTo(16, 17);
  tick.lineTo(18, 19);
  tick.lineTo(22, 14);
  painter.drawPath(tick);
}

void drawStoppedMark(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  // Each end lies 6.4 from the centre on both axes, about 9.05 away, so the stroke meets the
  // circle of radius 9.
  painter.drawLine(QPointF(5.6, 18.4), QPointF(18.4, 5.6));
}

} // namespace corvane
