/*
 * Builds the outline for each node shape as a closed path whose corners are worked out from the
 * width and height. Straight-sided shapes go through one polygon helper, and shapes without a case
 * of their own end in the rectangle at the bottom.
 */
#include "view/paint/node_shape_path.h"

#include <QPolygonF>

#include <algorithm>

namespace corvane {

namespace {

constexpr double calloutTail = 8;

QPainterPath polygonPath(const QPolygonF& points) {
  QPainterPath path;
  path.addPolygon(points);
  path.closeSubpath();
  return path;
}

} // namespace

// The width limit keeps a flat top edge on narrow nodes: 90 by 40 gives 20, while 30 by 40 gives
// 10 and leaves 10 between the insets.
double hexagonInset(QSizeF size) { return std::min(size.height() / 2, size.width() / 3); }

QPainterPath nodeShapePath(NodeShape shape, QSizeF size) {
  const double w = size.width();
  const double h = size.height();
  switch (shape) {
    case NodeShape::oval: {
      QPainterPath path;
      path.addEllipse(QRectF(0, 0, w, h));
      return path;
    }
    case NodeShape::diamond: return polygonPath(QPolygonF{{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}});
    case NodeShape::parallelogram: {
      const double s = std::min(0.3 * h, w / 3);
      return polygonPath(QPolygonF{{s, 0}, {w, 0}, {w - s, h}, {0, h}});
    }
    case NodeShape::hexagon: {
      const double i = hexagonInset(size);
      return polygonPath(QPolygonF{{0, h / 2}, {i, 0}, {w - i, 0}, {w, h / 2}, {w - i, h}, {i, h}});
    }
    case NodeShape::callout: {
      QPainterPath body;
      // At height 48 the body stops at 40 and the tail's tip reaches 48, so the callout as a whole
      // still fills the box.
      body.addRoundedRect(QRectF(0, 0, w, h - calloutTail), 8, 8);
      // The tail starts 1 px inside the body so that the union leaves no seam.
      return body.united(polygonPath(QPolygonF{{14, h - calloutTail - 1}, {10, h}, {28, h - calloutTail - 1}}));
    }
    case NodeShape::fork:
    case NodeShape::bubble:
    case NodeShape::roundRect: break;
  }
  QPainterPath path;
  path.addRect(QRectF(0, 0, w, h));
  return path;
}

} // namespace corvane
