/*
 * Turns a HomeIcon value into a QIcon by giving lineIcon a function that paints the matching
 * strokes. The drawing code takes the painter as it comes, with pen and scale already set, and
 * works purely in grid coordinates. A new icon needs an enumerator in the header and a case in the
 * switch.
 */
#include "app/home/ui/home_icons.h"

#include "app/frame/line_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

// Every icon is drawn on a 24 by 24 grid with a 2-unit stroke.
void draw(QPainter& p, HomeIcon icon) {
  // Used by the pencil alone; the other shapes are drawn directly.
  QPainterPath path;
  // There is no default case, so an enumerator without a case draws nothing and compilers can warn
  // about it.
  switch (icon) {
    case HomeIcon::plus:
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      return;
    case HomeIcon::download:
      // The shaft ends at (12, 15), which is also the tip of the arrowhead, so the two strokes
      // join.
      p.drawLine(QPointF(12, 4), QPointF(12, 15));
      p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
      p.drawPolyline(QPolygonF({QPointF(5, 16), QPointF(5, 20), QPointF(19, 20), QPointF(19, 16)}));
      return;
    case HomeIcon::upload:
      p.drawLine(QPointF(12, 16), QPointF(12, 4));
      p.drawPolyline(QPolygonF({QPointF(7, 9), QPointF(12, 4), QPointF(17, 9)}));
      p.drawPolyline(QPolygonF({QPointF(5, 16), QPointF(5, 20), QPointF(19, 20), QPointF(19, 16)}));
      return;
    case HomeIcon::schema:
      p.drawRect(QRectF(3, 3, 7, 5));
      p.drawRect(QRectF(14, 10, 7, 5));
      p.drawRect(QRectF(3, 16, 7, 5));
      // The trunk runs from the bottom edge of the first box (3 + 5 = 8) to the top of the third
      // at 16, at the boxes' middle x of 3 + 3.5 = 6.5. The branch leaves it at 12.5, half the
      // height of the middle box, and stops at that box's left edge.
      p.drawPolyline(QPolygonF({QPointF(6.5, 8), QPointF(6.5, 16)}));
      p.drawPolyline(QPolygonF({QPointF(6.5, 12.5), QPointF(14, 12.5)}));
      return;
    case HomeIcon::more:
      // The dots are filled with the pen's colour; save and restore keep that brush from reaching
      // later drawing.
      p.save();
      p.setBrush(p.pen().color());
      for (double y : {6.0, 12.0, 18.0}) p.drawEllipse(QPointF(12, y), 1.2, 1.2);
      p.restore();
      return;
    case HomeIcon::sort:
      p.drawLine(QPointF(4, 7), QPointF(20, 7));
      p.drawLine(QPointF(4, 12), QPointF(15, 12));
      p.drawLine(QPointF(4, 17), QPointF(10, 17));
      return;
    case HomeIcon::map:
    case HomeIcon::bigMap:
      p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
      for (const QPointF& end : {QPointF(4, 5), QPointF(20, 5), QPointF(4, 19), QPointF(20, 19)}) {
        // Starts 38 percent of the way out so that the spoke stays clear of the hub. Towards (20,
        // 5) the offset is (8, -7) * 0.38 = (3.04, -2.66), about 4.04 from the centre against the
        // hub's radius of 3.2. The other corners mirror this.
        p.drawLine(QPointF(12, 12) + (end - QPointF(12, 12)) * 0.38, end);
        p.drawEllipse(end, 1.6, 1.6);
      }
      return;
    case HomeIcon::pencil:
      path.moveTo(4, 20);
      path.lineTo(5, 15);
      path.lineTo(15, 5);
      path.lineTo(19, 9);
      path.lineTo(9, 19);
      path.closeSubpath();
      p.drawPath(path);
      // Both ends lie on the long sides of the body, so the line closes off the blunt end without
      // sticking out.
      p.drawLine(QPointF(13, 7), QPointF(17, 11));
      return;
    case HomeIcon::lock: return drawPadlock(p);
    case HomeIcon::trash:
    case HomeIcon::deleteForever:
      p.drawLine(QPointF(4, 6), QPointF(20, 6));
      p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3.5), QPointF(15, 3.5), QPointF(15, 6)}));
      p.drawPolyline(QPolygonF({QPointF(6, 6), QPointF(7, 20), QPointF(17, 20), QPointF(18, 6)}));
      // Both bins share lid and body; only the marks inside, a cross or two bars, tell them apart.
      if (icon == HomeIcon::deleteForever) {
        p.drawLine(QPointF(9.5, 10), QPointF(14.5, 16));
        p.drawLine(QPointF(14.5, 10), QPointF(9.5, 16));
      } else {
        p.drawLine(QPointF(10, 10), QPointF(10, 16));
        p.drawLine(QPointF(14, 10), QPointF(14, 16));
      }
      return;
    case HomeIcon::close:
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      return;
    case HomeIcon::selectAll:
      p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
      p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16, 9)}));
      return;
    case HomeIcon::deselect:
      p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
      p.drawLine(QPointF(8, 12), QPointF(16, 12));
      return;
    case HomeIcon::schoolCap:
      p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(12, 4), QPointF(22, 9), QPointF(12, 14)}));
      // Starts and ends on the lower edges of the board above, which pass through (6, 11) and (18,
      // 11). Moving the board means moving these points too.
      p.drawPolyline(QPolygonF({QPointF(6, 11), QPointF(6, 16), QPointF(12, 19), QPointF(18, 16), QPointF(18, 11)}));
      p.drawLine(QPointF(21, 9.5), QPointF(21, 15));
      return;
    case HomeIcon::compass:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      // The needle is symmetric about the dial's centre: each corner and its opposite add up to
      // (24, 24).
      p.drawPolygon(QPolygonF({QPointF(15.5, 8.5), QPointF(13.5, 13.5), QPointF(8.5, 15.5), QPointF(10.5, 10.5)}));
      return;
    case HomeIcon::openBook:
      p.drawPolygon(QPolygonF({QPointF(12, 7), QPointF(7, 5), QPointF(3, 5), QPointF(3, 18), QPointF(7, 18), QPointF(12, 20),
                               QPointF(17, 18), QPointF(21, 18), QPointF(21, 5), QPointF(17, 5)}));
      p.drawLine(QPointF(12, 7), QPointF(12, 20));
      return;
    case HomeIcon::forkingRoute:
      p.drawLine(QPointF(12, 21), QPointF(12, 12));
      p.drawPolyline(QPolygonF({QPointF(12, 12), QPointF(6, 6)}));
      p.drawPolyline(QPolygonF({QPointF(12, 12), QPointF(18, 6)}));
      p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(6, 6), QPointF(10, 6)}));
      p.drawPolyline(QPolygonF({QPointF(14, 6), QPointF(18, 6), QPointF(18, 10)}));
      return;
  }
}

} // namespace

// The lambda copies the enumerator, so it does not depend on this call's arguments when it is run
// later. The map and bigMap icons share one drawing and differ only in the last argument.
QIcon homeIcon(HomeIcon icon, const QPalette& palette, QColor color) {
  return lineIcon([icon](QPainter& painter) { draw(painter, icon); }, palette, color,
                  icon == HomeIcon::bigMap ? 1.2 : 1.8);
}

} // namespace corvane
