/*
 * Draws icons, badges and marks as vector shapes on a 24-unit grid that is scaled to the target
 * rectangle. Each public function saves the painter, picks a drawing by name or enum value and
 * restores the painter at its end. In between, two helpers switch the painter between outlining
 * and filling, and every shape takes the mode set last, so the order of calls matters.
 */
#include "view/paint/node_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace corvane {

namespace {

// Coordinates of a 24-unit design grid mapped into the rectangle.
struct Grid {
  QRectF rect;
  // Both axes scale by the width, so pictures keep their proportions and the height is never read.
  // In a rectangle 48 wide at (10, 10), grid point (12, 12) lands on (34, 34).
  QPointF at(double x, double y) const { return rect.topLeft() + QPointF(x, y) * (rect.width() / 24); }
  double len(double v) const { return v * rect.width() / 24; }
  QRectF box(double x, double y, double w, double h) const { return {at(x, y), QSizeF(len(w), len(h))}; }
};

// Walks around the grid centre, taking the outer and inner radius in turn. The start angle of -90
// degrees points up because y grows downwards. Five points make ten corners, 36 degrees apart.
QPainterPath starPath(const Grid& g, double outer, double inner, int points) {
  QPainterPath path;
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double a = -M_PI / 2 + i * M_PI / points;
    const QPointF p = g.at(12 + r * std::cos(a), 12 + r * std::sin(a));
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

// Clears the brush as well, since closed shapes drawn after a fill would otherwise be filled too.
// Like its fill counterpart it saves nothing, so callers need their own save and restore.
void strokeWith(QPainter& painter, const QColor& color, double width) {
  painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
}

void fillWith(QPainter& painter, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
}

// Leaves the painter in fill mode without a pen, so a caller has to draw its outlines first. The
// bar runs from `top` down to 14, with the dot centred at 18.
void exclamation(QPainter& painter, const Grid& g, const QColor& color, double top) {
  strokeWith(painter, color, g.len(2.4));
  painter.drawLine(g.at(12, top), g.at(12, 14));
  fillWith(painter, color);
  painter.drawEllipse(g.at(12, 18), g.len(1.4), g.len(1.4));
}

} // namespace

void paintNodeIcon(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color,
                   const QFont& digitFont) {
  const Grid g{rect};
  painter.save();
  const double line = g.len(2);
  if (name.startsWith(QLatin1String("priority_"))) {
    strokeWith(painter, color, line);
    painter.drawEllipse(g.box(2, 2, 20, 20));
    painter.setFont(digitFont);
    // The prefix is 9 characters long, so "priority_3" draws "3". Whatever follows the prefix is
    // drawn as it stands, in the font's own size rather than one fitted to the rectangle.
    painter.drawText(rect, Qt::AlignCenter, name.mid(9));
  } else if (name == QLatin1String("checkmark")) {
    strokeWith(painter, color, line);
    painter.drawEllipse(g.box(2, 2, 20, 20));
    painter.drawPolyline(QPolygonF{g.at(7, 12.5), g.at(10.5, 16), g.at(17, 8.5)});
  } else if (name == QLatin1String("warning")) {
    strokeWith(painter, color, line);
    painter.drawPolygon(QPolygonF{g.at(12, 2.5), g.at(22, 20.5), g.at(2, 20.5)});
    exclamation(painter, g, color, 9);
  } else if (name == QLatin1String("help")) {
    strokeWith(painter, color, line);
    painter.drawEllipse(g.box(2, 2, 20, 20));
    // Drawn while the brush is still off, as a filled path would close the open curve into a blob.
    // It ends at (12, 14), above the dot.
    QPainterPath hook(g.at(9, 9.5));
    hook.cubicTo(g.at(9, 5.5), g.at(15.5, 5.5), g.at(15, 9.5));
    hook.cubicTo(g.at(14.7, 11.5), g.at(12, 11.5), g.at(12, 14));
    painter.drawPath(hook);
    fillWith(painter, color);
    painter.drawEllipse(g.at(12, 17.5), g.len(1.3), g.len(1.3));
  } else if (name == QLatin1String("idea")) {
    strokeWith(painter, color, line);
    painter.drawEllipse(g.box(6, 2, 12, 12));
    painter.drawLine(g.at(9.5, 17), g.at(14.5, 17));
    painter.drawLine(g.at(10, 20.5), g.at(14, 20.5));
    painter.drawLine(g.at(10, 13.5), g.at(10, 16.5));
    painter.drawLine(g.at(14, 13.5), g.at(14, 16.5));
  } else if (name == QLatin1String("important")) {
    exclamation(painter, g, color, 3);
  } else if (name == QLatin1String("flag")) {
    strokeWith(painter, color, line);
    painter.drawLine(g.at(5, 2), g.at(5, 22));
    fillWith(painter, color);
    painter.drawPolygon(QPolygonF{g.at(5, 3), g.at(19, 3), g.at(15.5, 8), g.at(19, 13), g.at(5, 13)});
  } else if (name == QLatin1String("link")) {
    strokeWith(painter, color, line);
    // The two links span 2 to 13 and 11 to 22, so they overlap by 2 units in the middle.
    painter.drawRoundedRect(g.box(2, 8, 11, 8), g.len(4), g.len(4));
    painter.drawRoundedRect(g.box(11, 8, 11, 8), g.len(4), g.len(4));
  } else if (name == QLatin1String("star")) {
    fillWith(painter, color);
    painter.drawPath(starPath(g, 10, 4.2, 5));
  } else if (name == QLatin1String("thumbs_up") || name == QLatin1String("thumbs_down")) {
    // Thumbs down is the same hand under a half turn about the rectangle's centre, which also
    // swaps left and right. The restore at the end undoes the turn.
    if (name == QLatin1String("thumbs_down")) {
      painter.translate(rect.center());
      painter.rotate(180);
      painter.translate(-rect.center());
    }
    fillWith(painter, color);
    painter.drawRect(g.box(2, 10, 4, 11));
    QPainterPath hand(g.at(8, 10));
    hand.lineTo(g.at(12, 2.5));
    hand.lineTo(g.at(14, 4));
    hand.lineTo(g.at(13, 9));
    hand.lineTo(g.at(20.5, 9));
    hand.lineTo(g.at(19, 21));
    hand.lineTo(g.at(8, 21));
    hand.closeSubpath();
    painter.drawPath(hand);
  } else if (name == QLatin1String("stop")) {
    strokeWith(painter, color, line);
    painter.drawEllipse(g.box(2, 2, 20, 20));
    painter.drawLine(g.at(5, 19), g.at(19, 5));
  } else if (name == QLatin1String("bookmark")) {
    fillWith(painter, color);
    painter.drawPolygon(QPolygonF{g.at(6, 2), g.at(18, 2), g.at(18, 22), g.at(12, 17), g.at(6, 22)});
  } else if (name == QLatin1String("coffee")) {
    strokeWith(painter, color, line);
    painter.drawRoundedRect(g.box(3, 8, 13, 12), g.len(2), g.len(2));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
    // Starting at -90 and sweeping 180 gives the right half of the ellipse, which forms the handle
    // beside the cup's edge at 16.
    painter.drawArc(g.box(13, 10, 7, 7), -90 * 16, 180 * 16);
    painter.drawLine(g.at(7, 3), g.at(7, 6));
    painter.drawLine(g.at(11, 3), g.at(11, 6));
  } else {
    // Any other name gets a plain circle, so an unknown icon still takes up its place.
    strokeWith(painter, color, line);
    painter.drawEllipse(g.box(3, 3, 18, 18));
  }
  painter.restore();
}

void paintBadgePicture(QPainter& painter, NodeBadge badge, const QRectF& rect, const QColor& color) {
  const Grid g{rect};
  painter.save();
  switch (badge) {
    case NodeBadge::note:
      strokeWith(painter, color, g.len(2.4));
      painter.drawPolygon(QPolygonF{g.at(4, 2), g.at(15, 2), g.at(20, 7), g.at(20, 22), g.at(4, 22)});
      painter.drawLine(g.at(8, 12), g.at(16, 12));
      painter.drawLine(g.at(8, 17), g.at(16, 17));
      break;
    case NodeBadge::link:
      strokeWith(painter, color, g.len(2.6));
      painter.drawRoundedRect(g.box(1, 8, 12, 8), g.len(4), g.len(4));
      painter.drawRoundedRect(g.box(11, 8, 12, 8), g.len(4), g.len(4));
      break;
    case NodeBadge::ai:
      fillWith(painter, color);
      // An inner radius of 3 against an outer one of 11 gives four thin spikes.
      painter.drawPath(starPath(g, 11, 3, 4));
      break;
  }
  painter.restore();
}

void paintMarkPicture(QPainter& painter, AnalysisMarkKind kind, const QRectF& rect, const QColor& color) {
  const Grid g{rect};
  painter.save();
  // Set ahead of the switch for the outlined marks; the one made of dots replaces it with a fill.
  strokeWith(painter, color, g.len(2.4));
  switch (kind) {
    case AnalysisMarkKind::stale:
      painter.drawEllipse(g.box(3, 3, 18, 18));
      painter.drawPolyline(QPolygonF{g.at(12, 7), g.at(12, 12), g.at(15.5, 14)});
      painter.drawLine(g.at(3, 3), g.at(21, 21));
      break;
    case AnalysisMarkKind::incomplete:
      painter.drawEllipse(g.box(2.5, 2.5, 19, 19));
      exclamation(painter, g, color, 7);
      break;
    case AnalysisMarkKind::truncated:
      fillWith(painter, color);
      // Centres 7 units apart with a radius of 2.3 leave gaps of 2.4 between the dots.
      for (double x : {5.0, 12.0, 19.0}) painter.drawEllipse(g.at(x, 12), g.len(2.3), g.len(2.3));
      break;
  }
  painter.restore();
}

} // namespace corvane
