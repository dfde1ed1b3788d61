#include "editor/screen/ui/editor_bar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/frame/line_icon.h"

namespace corvane {

namespace {

// An arrow that bends back over itself: the head at the left for undo, mirrored for redo.
void turningArrow(QPainter& p, bool mirrored) {
  p.save();
  if (mirrored) {
    p.translate(24, 0);
    p.scale(-1, 1);
  }
  QPainterPath path;
  path.moveTo(5, 10);
  path.lineTo(15, 10);
  path.cubicTo(22, 10, 22, 19, 15, 19);
  path.lineTo(9, 19);
  p.drawPath(path);
  p.drawPolyline(QPolygonF{QPointF(9, 6), QPointF(5, 10), QPointF(9, 14)});
  p.restore();
}

void gear(QPainter& p) {
  const QPointF centre(12, 12);
  QPolygonF outline;
  for (int i = 0; i < 16; ++i) {
    // Eight teeth: alternating outer and inner points, each held for a short arc.
    const double radius = (i / 2) % 2 == 0 ? 9.0 : 6.8;
    const double angle = (i * 22.5 + 11.25) * M_PI / 180;
    outline << centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
  }
  p.drawPolygon(outline);
  p.drawEllipse(centre, 2.8, 2.8);
}

void draw(QPainter& p, EditorBarIcon icon) {
  switch (icon) {
    case EditorBarIcon::back:
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      p.drawPolyline(QPolygonF{QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)});
      return;
    case EditorBarIcon::undo:
      turningArrow(p, false);
      return;
    case EditorBarIcon::redo:
      turningArrow(p, true);
      return;
    case EditorBarIcon::settings:
      gear(p);
      return;
  }
}

} // namespace

QIcon editorBarIcon(EditorBarIcon icon, const QPalette& palette, QColor color) {
  return lineIcon([icon](QPainter& painter) { draw(painter, icon); }, palette, color);
}

} // namespace corvane
