#include "app/frame/line_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace corvane {

QIcon lineIcon(const std::function<void(QPainter&)>& draw, const QPalette& palette, QColor color, double strokeWidth) {
  if (!color.isValid()) color = palette.color(QPalette::WindowText);
  QIcon result;
  for (const auto& [mode, tint] :
       {std::pair{QIcon::Normal, color},
        std::pair{QIcon::Disabled, palette.color(QPalette::Disabled, QPalette::WindowText)}}) {
    for (int size : {16, 24, 32, 48, 64}) {
      QPixmap pixmap(size * 2, size * 2);
      pixmap.setDevicePixelRatio(2.0);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.scale(size / 24.0, size / 24.0);
      painter.setPen(QPen(tint, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      draw(painter);
      painter.end();
      result.addPixmap(pixmap, mode);
    }
  }
  return result;
}

void drawPadlock(QPainter& painter) {
  painter.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
  QPainterPath shackle;
  shackle.moveTo(8, 11);
  shackle.lineTo(8, 8);
  shackle.arcTo(QRectF(8, 4, 8, 8), 180, -180);
  shackle.lineTo(16, 11);
  painter.drawPath(shackle);
}

void drawDownloadCloud(QPainter& painter) {
  QPainterPath cloud;
  cloud.moveTo(7, 18);
  cloud.arcTo(QRectF(2, 9, 9, 9), 270, -180);
  cloud.arcTo(QRectF(6, 4, 12, 12), 160, -150);
  cloud.arcTo(QRectF(14, 9, 8, 9), 90, -180);
  painter.drawPath(cloud);
  painter.drawLine(QPointF(12, 10), QPointF(12, 20));
  QPainterPath head;
  head.moveTo(9, 17);
  head.lineTo(12, 20);
  head.lineTo(15, 17);
  painter.drawPath(head);
}

void drawDownloadArrow(QPainter& painter) {
  painter.drawLine(QPointF(12, 4), QPointF(12, 15));
  QPainterPath head;
  head.moveTo(7.5, 10.5);
  head.lineTo(12, 15);
  head.lineTo(16.5, 10.5);
  painter.drawPath(head);
  QPainterPath tray;
  tray.moveTo(5, 16);
  tray.lineTo(5, 20);
  tray.lineTo(19, 20);
  tray.lineTo(19, 16);
  painter.drawPath(tray);
}

void drawFolder(QPainter& painter) {
  painter.drawPolygon(QPolygonF{{3, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 19}, {3, 19}});
}

void drawFolderOpen(QPainter& painter) {
  painter.drawPolyline(QPolygonF{{4, 19}, {3, 19}, {3, 6}, {9, 6}, {11, 8}, {19, 8}, {19, 11}});
  painter.drawPolygon(QPolygonF{{4, 19}, {7, 11}, {22, 11}, {19, 19}});
}

void drawChevronRight(QPainter& painter) { painter.drawPolyline(QPolygonF{{9, 6}, {15, 12}, {9, 18}}); }

void drawLink(QPainter& painter) {
  painter.drawRoundedRect(QRectF(3, 9, 10, 6), 3, 3);
  painter.drawRoundedRect(QRectF(11, 9, 10, 6), 3, 3);
}

void drawLinkOff(QPainter& painter) {
  painter.drawRoundedRect(QRectF(2, 9, 8, 6), 3, 3);
  painter.drawRoundedRect(QRectF(14, 9, 8, 6), 3, 3);
  painter.drawLine(QPointF(4, 4), QPointF(20, 20));
}

void drawTrashOutline(QPainter& painter) {
  painter.drawLine(QPointF(4, 7), QPointF(20, 7));
  painter.drawLine(QPointF(10, 4), QPointF(14, 4));
  QPainterPath bin;
  bin.moveTo(6, 7);
  bin.lineTo(7, 20);
  bin.lineTo(17, 20);
  bin.lineTo(18, 7);
  painter.drawPath(bin);
  painter.drawLine(QPointF(10, 11), QPointF(10, 16));
  painter.drawLine(QPointF(14, 11), QPointF(14, 16));
}

void drawCross(QPainter& painter) {
  painter.drawLine(QPointF(6, 6), QPointF(18, 18));
  painter.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawCheckCircle(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  QPainterPath tick;
  tick.moveTo(8, 12.5);
  tick.lineTo(11, 15.5);
  tick.lineTo(16.5, 9);
  painter.drawPath(tick);
}

void drawInfoCircle(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
  painter.drawPoint(QPointF(12, 7.5));
}

void drawErrorMark(QPainter& painter) {
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  painter.drawLine(QPointF(12, 7.5), QPointF(12, 13));
  painter.drawPoint(QPointF(12, 16.5));
}

void drawSparkle(QPainter& painter) {
  QPainterPath path;
  path.moveTo(10, 4);
  path.quadTo(11, 11, 18, 12);
  path.quadTo(11, 13, 10, 20);
  path.quadTo(9, 13, 2, 12);
  path.quadTo(9, 11, 10, 4);
  painter.drawPath(path);
  painter.drawLine(QPointF(19, 2.5), QPointF(19, 7.5));
  painter.drawLine(QPointF(16.5, 5), QPointF(21.5, 5));
}

} // namespace corvane
