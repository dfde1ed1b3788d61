/*
 * Collects glyphs, filled rules and stroked paths in three lists, and either paints them or writes
 * them out as text. Larger boxes are built by copying the primitives of smaller ones with their
 * positions moved, so a child can be dropped once it is placed. Width, ascent and descent are kept
 * apart from the drawing: painting does not read them.
 */
#include "view/tex/math_box.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace corvane {

// The child must be another box, because the loops append to the same lists they would be reading.
void MathBox::place(const MathBox& child, QPointF offset) {
  for (Glyph glyph : child.glyphs_) {
    glyph.origin += offset;
    glyphs_.push_back(std::move(glyph));
  }
  for (const QRectF& rule : child.rules_) rules_.push_back(rule.translated(offset));
  for (Stroke stroke : child.strokes_) {
    stroke.path.translate(offset);
    strokes_.push_back(std::move(stroke));
  }
}

void MathBox::append(const MathBox& child, qreal shift) {
  // Has to come before width grows, as the old width is the child's left edge.
  place(child, QPointF(width, shift));
  width += child.width;
  // A positive shift moves the child down: ascent 10 and descent 2 shifted by 3 count as 7 and 5.
  ascent = std::max(ascent, child.ascent - shift);
  descent = std::max(descent, child.descent + shift);
}

void MathBox::paint(QPainter& painter, QPointF origin) const {
  painter.save();
  painter.translate(origin);
  // Read before the strokes replace the pen.
  const QColor colour = painter.pen().color();
  for (const Glyph& glyph : glyphs_) {
    painter.save();
    painter.setFont(glyph.font);
    painter.translate(glyph.origin);
    // Scaling after the move stretches the glyph about its own origin and leaves its position
    // unscaled.
    painter.scale(glyph.xScale, glyph.yScale);
    painter.drawText(QPointF(0, 0), glyph.text);
    painter.restore();
  }
  for (const QRectF& rule : rules_) painter.fillRect(rule, colour);
  for (const Stroke& stroke : strokes_) {
    QPen pen(colour, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke.path);
  }
  painter.restore();
}

namespace {

QString number(qreal value) {
  const qreal rounded = std::round(value * 10) / 10;
  // Turns a negative zero into plain zero, so -0.04 gives "0.0" and not "-0.0".
  return QString::number(rounded == 0 ? 0 : rounded, 'f', 1);
}

QString point(QPointF p) { return number(p.x()) + QLatin1Char(',') + number(p.y()); }

} // namespace

QString MathBox::describe() const {
  QStringList lines;
  lines << QStringLiteral("box %1 x %2 + %3").arg(number(width), number(ascent), number(descent));
  for (const Glyph& glyph : glyphs_) {
    QString line = QStringLiteral("glyph \"%1\" %2%3%4 %5 at %6")
                       .arg(glyph.text, glyph.font.family(), glyph.font.italic() ? QStringLiteral(" italic") : QString(),
                            glyph.font.bold() ? QStringLiteral(" bold") : QString(), number(glyph.font.pointSizeF()),
                            point(glyph.origin));
    if (glyph.xScale != 1 || glyph.yScale != 1)
      line += QStringLiteral(" scale %1,%2").arg(number(glyph.xScale), number(glyph.yScale));
    lines << line;
  }
  for (const QRectF& rule : rules_)
    lines << QStringLiteral("rule %1 size %2,%3").arg(point(rule.topLeft()), number(rule.width()), number(rule.height()));
  for (const Stroke& stroke : strokes_) {
    QStringList points;
    for (int i = 0; i < stroke.path.elementCount(); ++i) points << point(stroke.path.elementAt(i));
    lines << QStringLiteral("stroke %1 width %2").arg(points.join(QLatin1Char(' ')), number(stroke.width));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace corvane
