#include "articles/ui/book_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

// The spine and two pages, the right one the left mirrored.
void drawBook(QPainter& painter) {
  painter.drawLine(QPointF(12, 6), QPointF(12, 20));
  QPainterPath page;
  page.moveTo(12, 6);
  page.cubicTo(9, 4, 6, 4, 3, 5);
  page.lineTo(3, 19);
  page.cubicTo(6, 18, 9, 18, 12, 20);
  painter.drawPath(page);
  painter.drawPath(QTransform(-1, 0, 0, 1, 24, 0).map(page));
}

} // namespace corvane
