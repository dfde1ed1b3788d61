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

} // namespace corvane
