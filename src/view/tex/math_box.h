#pragma once

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace corvane {

// A laid-out piece of a formula. Coordinates are relative to the box's origin: its left edge on
// its baseline, y growing downwards as on screen; ascent and descent are the extents above and
// below the baseline.
class MathBox {
 public:
  struct Glyph {
    QString text;
    QFont font;
    QPointF origin;  // where the glyph's baseline starts
    qreal xScale = 1;
    qreal yScale = 1;  // stretched delimiters and wide accents
  };
  struct Stroke {
    QPainterPath path;
    qreal width = 1;
  };

  qreal width = 0;
  qreal ascent = 0;
  qreal descent = 0;

  qreal height() const { return ascent + descent; }
  void addGlyph(Glyph glyph) { glyphs_.push_back(std::move(glyph)); }
  void addRule(const QRectF& rect) { rules_.push_back(rect); }
  void addStroke(Stroke stroke) { strokes_.push_back(std::move(stroke)); }
  // Copies everything `child` draws, with the child's origin at `offset`. Extents are the
  // caller's to set.
  void place(const MathBox& child, QPointF offset);
  // Appends `child` to the right, growing width and extents.
  void append(const MathBox& child, qreal shift = 0);

  // Paints in the painter's pen colour with the box's origin at `origin`.
  void paint(QPainter& painter, QPointF origin) const;
  // One line per drawn primitive with coordinates rounded to tenths of a pixel: the stable form
  // compared by tests.
  QString describe() const;

 private:
  std::vector<Glyph> glyphs_;
  std::vector<QRectF> rules_;
  std::vector<Stroke> strokes_;
};

} // namespace corvane
