/*
 * Strokes line pictures with the pen and brush the painter already has, keeping no state between
 * calls.
 */
#include "ai/providers/ui/setup_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

void drawWarningTriangle(QPainter& painter) {
  QPainterPath triangle;
  triangle.moveTo(12, 3.5);
  triangle.lineTo(21.5, 20);
  triangle.lineTo(2.5, 20);
  triangle.closeSubpath();
  painter.drawPath(triangle);
  painter.drawLine(QPointF(12, 9.5), QPointF(12, 14));
  // A point is as large as the pen is wide, so the dot matches the strokes.
  painter.drawPoint(QPointF(12, 17));
}

void drawCloudUpload(QPainter& painter) {
  QPainterPath cloud;
  cloud.moveTo(8, 18);
  cloud.lineTo(6.5, 18);
  // Angle 270 is the bottom of the ellipse, here (6.5, 18), where the line above ends; a sweep of
  // -180 runs clockwise to its top.
  cloud.arcTo(QRectF(2, 10, 9, 8), 270, -180);
  cloud.arcTo(QRectF(6, 4, 11, 11), 160, -140);
  cloud.arcTo(QRectF(14, 9, 8, 9), 60, -150);
  cloud.lineTo(16, 18);
  painter.drawPath(cloud);
  painter.drawLine(QPointF(12, 21), QPointF(12, 12));
  painter.drawLine(QPointF(9, 15), QPointF(12, 12));
  painter.drawLine(QPointF(15, 15), QPointF(12, 12));
}

void drawReceipt(QPainter& painter) {
  QPainterPath paper;
  paper.moveTo(5, 21);
  paper.lineTo(5, 3);
  paper.lineTo(19, 3);
  paper.lineTo(19, 21);
  // Walks left from 19 in steps of 3.5 and draws four teeth, the last ending at (5, 21), where the
  // path began.
  for (double x = 19; x > 5; x -= 3.5) {
    paper.lineTo(x - 1.75, 19.5);
    paper.lineTo(x - 3.5, 21);
  }
  painter.drawPath(paper);
  painter.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
  painter.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
  painter.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
}

} // namespace corvane
