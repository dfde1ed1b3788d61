#pragma once

#include "model/map_enums.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

namespace corvane {

// One side of a node's border, as the node view resolved it.
struct BorderSide {
  QColor color;
  double width = 1;
  bool visible = true; // false for the "none" line style

  bool draws() const { return visible && width > 0; }
  BorderSide scaled(double t) const { return {color, width * t, visible}; }
};

// The outline of a node whose shape is not a plain or rounded box. The stroke lies inside the
// rectangle: it follows the outline of the rectangle deflated by half the border width.
class NodeShapeBorder {
 public:
  NodeShapeBorder(NodeShape shape, BorderSide side) : shape_(shape), side_(side) {}

  QPainterPath outerPath(const QRectF& rect) const;
  QPainterPath innerPath(const QRectF& rect) const;
  void paint(QPainter& painter, const QRectF& rect) const;
  NodeShapeBorder scale(double t) const { return {shape_, side_.scaled(t)}; }

  NodeShape shape() const { return shape_; }
  const BorderSide& side() const { return side_; }

 private:
  NodeShape shape_;
  BorderSide side_;
};

// The outline a dashed border follows: a node shape's outline, or (without a shape) the node
// view's rounded box with its corner radius.
struct NodeOutline {
  std::optional<NodeShape> shape;
  double cornerRadius = 0;

  QPainterPath path(const QRectF& rect) const;
};

// Any node outline drawn in dashes, with the stroke inside the rectangle like a shape border.
class DashedNodeBorder {
 public:
  DashedNodeBorder(NodeOutline outline, BorderSide side, DashPattern pattern)
      : outline_(outline), side_(side), pattern_(pattern) {}

  QPainterPath outerPath(const QRectF& rect) const { return outline_.path(rect); }
  QPainterPath innerPath(const QRectF& rect) const;
  void paint(QPainter& painter, const QRectF& rect) const;
  DashedNodeBorder scale(double t) const {
    return {{outline_.shape, outline_.cornerRadius * t}, side_.scaled(t), pattern_};
  }

 private:
  NodeOutline outline_;
  BorderSide side_;
  DashPattern pattern_;
};

} // namespace corvane
