/*
 * Strokes node borders, solid or dashed. Both border classes get the line to stroke by insetting
 * the rectangle by half the border width, and their inner edge by insetting it by the full width,
 * then building the outline anew at that size. One helper does the stroking and leaves the
 * painter's state as it was.
 */
#include "view/paint/node_borders.h"

#include "view/paint/connector_path.h"
#include "view/paint/node_shape_path.h"

#include <QPainter>

namespace corvane {

namespace {

QRectF deflated(const QRectF& rect, double by) { return rect.adjusted(by, by, -by, -by); }

void strokeBorder(QPainter& painter, const QPainterPath& path, const BorderSide& side) {
  QPen pen(side.color, side.width);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.save();
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();
}

} // namespace

QPainterPath NodeShapeBorder::outerPath(const QRectF& rect) const {
  return nodeShapePath(shape_, rect.size()).translated(rect.topLeft());
}

QPainterPath NodeShapeBorder::innerPath(const QRectF& rect) const { return outerPath(deflated(rect, side_.width)); }

void NodeShapeBorder::paint(QPainter& painter, const QRectF& rect) const {
  if (!side_.draws()) return;
  // A pen paints half its width to each side of the path: with width 4 the path's box sits 2 in.
  strokeBorder(painter, outerPath(deflated(rect, side_.width / 2)), side_);
}

QPainterPath NodeOutline::path(const QRectF& rect) const {
  if (shape) return nodeShapePath(*shape, rect.size()).translated(rect.topLeft());
  QPainterPath box;
  box.addRoundedRect(rect, cornerRadius, cornerRadius);
  return box;
}

QPainterPath DashedNodeBorder::innerPath(const QRectF& rect) const {
  return outline_.path(deflated(rect, side_.width));
}

void DashedNodeBorder::paint(QPainter& painter, const QRectF& rect) const {
  if (!side_.draws()) return;
  strokeBorder(painter, dashPath(outline_.path(deflated(rect, side_.width / 2)), pattern_), side_);
}

} // namespace corvane
