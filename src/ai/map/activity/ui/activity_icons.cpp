/*
 * Paints with whatever pen and brush the painter already carries, setting none itself.
 */
#include "ai/map/activity/ui/activity_icons.h"

#include <QPainter>

namespace corvane {

void drawErrorMark(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  painter.drawLine(QPointF(12, 7.5), QPointF(12, 13));
  painter.drawPoint(QPointF(12, 16.5));
}

} // namespace corvane
