/*
 * Builds a shadow from stacked translucent shapes and paints the surface over it, leaving the
 * painter's state as it was.
 */
#include "app/frame/floating_surface.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

void paintFloatingSurface(QPainter& painter, const QRectF& surface, double radius, const QPalette& palette,
                          int shadowDepth) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (int step = shadowDepth; step >= 1; --step) {
    QPainterPath halo;
    // The halos overlap, so the shadow darkens towards the surface. The shift of 2 makes a depth
    // of 6 reach 4 above and 8 below.
    halo.addRoundedRect(surface.adjusted(-step, -step + 2, step, step + 2), radius + step, radius + step);
    painter.fillPath(halo, QColor(0, 0, 0, 10));
  }
  QPainterPath shape;
  shape.addRoundedRect(surface, radius, radius);
  painter.fillPath(shape, palette.color(QPalette::Base));
  painter.setPen(QPen(palette.color(QPalette::Mid), 0.6));
  painter.drawPath(shape);
  painter.restore();
}

} // namespace corvane
