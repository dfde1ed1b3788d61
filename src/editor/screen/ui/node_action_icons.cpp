/*
 * Draws the icons of node actions as vector strokes and wraps the drawing in a QIcon.
 * nodeActionIcon hands lineIcon a callback that runs draw for one icon role; draw picks the shape
 * in a switch, and the small helpers are shared between roles. Coordinates are grid units with y
 * growing downwards, so (12, 12) is the centre. The helpers take their colour from the pen, which
 * is how a tint reaches filled spots as well as lines.
 */
#include "editor/screen/ui/node_action_icons.h"

#include "app/frame/line_icon.h"
#include "view/paint/node_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

using Icon = NodeActionIcon;

// Fills a spot in the pen's colour. The colour has to be read before the pen is switched off,
// since NoPen replaces the whole pen; save and restore keep the brush from filling the shapes
// drawn afterwards.
void dot(QPainter& p, QPointF centre, double radius) {
  p.save();
  p.setBrush(p.pen().color());
  p.setPen(Qt::NoPen);
  p.drawEllipse(centre, radius, radius);
  p.restore();
}

// A sheet of paper with its top right corner folded.
void page(QPainter& p) {
  p.drawPolygon(QPolygonF{QPointF(5, 3), QPointF(14, 3), QPointF(19, 8), QPointF(19, 21), QPointF(5, 21)});
  p.drawPolyline(QPolygonF{QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)});
}

// The mark gets the square from 2 to 22, leaving 2 units free on each side, and is passed the
// pen's colour explicitly.
void mark(QPainter& p, AnalysisMarkKind kind) { paintMarkPicture(p, kind, QRectF(2, 2, 20, 20), p.pen().color()); }

// Every glyph is drawn on a 24 by 24 grid with the pen set by `lineIcon`.
void draw(QPainter& p, Icon icon) {
  QPainterPath path;
  // There is no default, so a value without a case paints nothing.
  switch (icon) {
    case Icon::pencil:
      p.drawPolygon(QPolygonF{QPointF(5, 19), QPointF(6, 14.5), QPointF(15.5, 5), QPointF(19, 8.5), QPointF(9.5, 18)});
      p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
      return;
    case Icon::circledPlus:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 8), QPointF(12, 16));
      p.drawLine(QPointF(8, 12), QPointF(16, 12));
      return;
    case Icon::unfoldMore:
      // The two chevrons point away from each other, with tips at 4.5 and 19.5; in the next case
      // they face each other, with tips at 9 and 15.
      p.drawPolyline(QPolygonF{QPointF(7, 9.5), QPointF(12, 4.5), QPointF(17, 9.5)});
      p.drawPolyline(QPolygonF{QPointF(7, 14.5), QPointF(12, 19.5), QPointF(17, 14.5)});
      return;
    case Icon::unfoldLess:
      p.drawPolyline(QPolygonF{QPointF(7, 4), QPointF(12, 9), QPointF(17, 4)});
      p.drawPolyline(QPolygonF{QPointF(7, 20), QPointF(12, 15), QPointF(17, 20)});
      return;
    case Icon::tree:
      p.drawRoundedRect(QRectF(3, 10, 5, 4), 1, 1);
      p.drawLine(QPointF(8, 12), QPointF(12, 12));
      p.drawLine(QPointF(12, 6), QPointF(12, 18));
      for (double y : {6.0, 12.0, 18.0}) {
        p.drawLine(QPointF(12, y), QPointF(16, y));
        p.drawEllipse(QPointF(18.5, y), 2.2, 2.2);
      }
      return;
    case Icon::scissors:
      p.drawEllipse(QPointF(7, 17.5), 3, 3);
      p.drawEllipse(QPointF(17, 17.5), 3, 3);
      p.drawLine(QPointF(9, 15.3), QPointF(17, 4));
      p.drawLine(QPointF(15, 15.3), QPointF(7, 4));
      return;
    case Icon::copy:
      p.drawRoundedRect(QRectF(9, 8, 11, 13), 2, 2);
      // Only the part of the rear sheet that shows beside the front one is drawn; a full outline
      // would run through the front sheet.
      p.drawPolyline(QPolygonF{QPointF(6, 17), QPointF(4, 17), QPointF(4, 4), QPointF(15, 4), QPointF(15, 7)});
      return;
    case Icon::clipboard:
      p.drawRoundedRect(QRectF(5, 5, 14, 16), 2, 2);
      p.drawRoundedRect(QRectF(9, 3, 6, 4), 1, 1);
      p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
      p.drawLine(QPointF(8.5, 16), QPointF(13.5, 16));
      return;
    case Icon::palette:
      path.moveTo(12, 3);
      path.cubicTo(6.5, 3, 3, 7, 3, 12);
      path.cubicTo(3, 17, 7, 21, 12, 21);
      // The curves from here to (15, 15) cut the thumb notch, before the outline returns to its
      // start at (12, 3).
      path.cubicTo(14, 21, 14, 19, 13, 18);
      path.cubicTo(12, 16.5, 13, 15, 15, 15);
      path.lineTo(17, 15);
      path.cubicTo(19.5, 15, 21, 13.5, 21, 11);
      path.cubicTo(21, 6.5, 17, 3, 12, 3);
      p.drawPath(path);
      for (const QPointF& spot : {QPointF(7.5, 11), QPointF(9.5, 7), QPointF(14.5, 7), QPointF(17, 10.5)})
        dot(p, spot, 1.3);
      return;
    case Icon::emoji:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      dot(p, QPointF(9, 10), 1.2);
      dot(p, QPointF(15, 10), 1.2);
      // Angles run counterclockwise from three o'clock, so 200 to 340 degrees is the lower arc,
      // lowest at (12, 16). Without arcMoveTo a line would join the arc to the path's initial
      // position at (0, 0).
      path.arcMoveTo(QRectF(7.5, 8, 9, 8), 200);
      path.arcTo(QRectF(7.5, 8, 9, 8), 200, 140);
      p.drawPath(path);
      return;
    case Icon::info:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
      dot(p, QPointF(12, 7.8), 1.2);
      return;
    case Icon::markStale: return mark(p, AnalysisMarkKind::stale);
    case Icon::markIncomplete: return mark(p, AnalysisMarkKind::incomplete);
    case Icon::markTruncated: return mark(p, AnalysisMarkKind::truncated);
    case Icon::note:
      page(p);
      p.drawLine(QPointF(8.5, 13), QPointF(15.5, 13));
      p.drawLine(QPointF(8.5, 17), QPointF(13.5, 17));
      return;
    case Icon::link:
      p.save();
      // With the origin at the centre and a turn of 45 degrees counterclockwise, both links can be
      // given as level rectangles: x from -10 to 1 and from -1 to 10, overlapping by 2 units.
      p.translate(12, 12);
      p.rotate(-45);
      p.drawRoundedRect(QRectF(-10, -3.5, 11, 7), 3.5, 3.5);
      p.drawRoundedRect(QRectF(-1, -3.5, 11, 7), 3.5, 3.5);
      p.restore();
      return;
    case Icon::tag:
      p.drawPolygon(QPolygonF{QPointF(4, 4), QPointF(12, 4), QPointF(20.5, 12.5), QPointF(12.5, 20.5), QPointF(4, 12)});
      p.drawEllipse(QPointF(8.5, 8.5), 1.5, 1.5);
      return;
    case Icon::sliders:
      // Each pair is the height of a track and the x of its knob: the first track lies at 7 with
      // its knob at 9.
      for (const auto& [y, knob] : {std::pair{7.0, 9.0}, std::pair{12.0, 15.0}, std::pair{17.0, 7.0}}) {
        p.drawLine(QPointF(4, y), QPointF(20, y));
        dot(p, QPointF(knob, y), 2.2);
      }
      return;
    case Icon::textLines:
      for (double y : {6.0, 10.0, 14.0}) p.drawLine(QPointF(4, y), QPointF(20, y));
      p.drawLine(QPointF(4, 18), QPointF(14, 18));
      return;
    case Icon::magicWand:
      p.drawLine(QPointF(4, 20), QPointF(14, 10));
      p.drawLine(QPointF(18, 3), QPointF(18, 9));
      p.drawLine(QPointF(15, 6), QPointF(21, 6));
      p.drawLine(QPointF(9, 3.5), QPointF(9, 6.5));
      p.drawLine(QPointF(7.5, 5), QPointF(10.5, 5));
      p.drawLine(QPointF(19, 13.5), QPointF(19, 16.5));
      p.drawLine(QPointF(17.5, 15), QPointF(20.5, 15));
      return;
    case Icon::code:
      p.drawPolyline(QPolygonF{QPointF(8, 7), QPointF(3, 12), QPointF(8, 17)});
      p.drawPolyline(QPolygonF{QPointF(16, 7), QPointF(21, 12), QPointF(16, 17)});
      p.drawLine(QPointF(13.5, 5), QPointF(10.5, 19));
      return;
    case Icon::noteWithPlus:
      page(p);
      p.drawLine(QPointF(12, 11), QPointF(12, 18));
      p.drawLine(QPointF(8.5, 14.5), QPointF(15.5, 14.5));
      return;
    case Icon::chat:
      path.moveTo(6, 4);
      path.lineTo(18, 4);
      path.quadTo(21, 4, 21, 7);
      path.lineTo(21, 14);
      path.quadTo(21, 17, 18, 17);
      path.lineTo(11, 17);
      // This line and the next make the tail, which dips to (6.5, 21), below the bubble's lower
      // edge at 17.
      path.lineTo(6.5, 21);
      path.lineTo(7, 17);
      path.lineTo(6, 17);
      path.quadTo(3, 17, 3, 14);
      path.lineTo(3, 7);
      path.quadTo(3, 4, 6, 4);
      p.drawPath(path);
      return;
    case Icon::book:
      p.drawRoundedRect(QRectF(5, 3, 14, 18), 1.5, 1.5);
      p.drawLine(QPointF(8.5, 3), QPointF(8.5, 21));
      p.drawLine(QPointF(11.5, 8), QPointF(16, 8));
      p.drawLine(QPointF(11.5, 11.5), QPointF(16, 11.5));
      return;
    case Icon::lock:
      drawPadlock(p);
      dot(p, QPointF(12, 16), 1.4);
      return;
    case Icon::bin:
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawPolyline(QPolygonF{QPointF(9.5, 6.5), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(14.5, 6.5)});
      p.drawPolyline(QPolygonF{QPointF(6, 6.5), QPointF(7.2, 20), QPointF(16.8, 20), QPointF(18, 6.5)});
      p.drawLine(QPointF(10, 10), QPointF(10, 16.5));
      p.drawLine(QPointF(14, 10), QPointF(14, 16.5));
      return;
    case Icon::sparkle: drawSparkle(p); return;
    case Icon::editNote:
      // The sheet's outline is left open at the lower right, from (19, 10) to (11, 21), to make
      // room for the pencil.
      p.drawPolyline(
          QPolygonF{QPointF(11, 21), QPointF(5, 21), QPointF(5, 3), QPointF(14, 3), QPointF(19, 8), QPointF(19, 10)});
      p.drawLine(QPointF(8.5, 9), QPointF(13, 9));
      p.drawLine(QPointF(8.5, 13), QPointF(13, 13));
      p.drawPolygon(
          QPolygonF{QPointF(13, 21), QPointF(13.5, 18), QPointF(19.5, 12), QPointF(22, 14.5), QPointF(16, 20.5)});
      return;
    case Icon::close:
      p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
      p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
      return;
  }
}

} // namespace

// The role is captured by value, so the callback does not depend on this call's arguments staying
// alive. An invalid colour, the default, leaves the choice to the palette.
QIcon nodeActionIcon(NodeActionIcon icon, const QPalette& palette, QColor color) {
  return lineIcon([icon](QPainter& painter) { draw(painter, icon); }, palette, color);
}

} // namespace corvane
