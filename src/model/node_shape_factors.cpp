/*
 * Turns a shape into one width factor, slant and extra height, which sizing content outwards and
 * fitting it back inwards both use, so the two directions stay inverse in width.
 */
#include "model/node_shape_factors.h"

#include <algorithm>

namespace corvane {

namespace {

struct ShapeFactors {
  double widthFactor = 1;
  double slant = 0;
  double extraHeight = 0;
};

ShapeFactors factorsOf(NodeShape shape) {
  switch (shape) {
    case NodeShape::oval: return {1.43, 0, 0};
    case NodeShape::diamond: return {2.04, 0, 0};
    case NodeShape::parallelogram: return {1, 0.62, 0};
    case NodeShape::hexagon: return {1, 1.02, 0};
    case NodeShape::callout: return {1, 0, 8};
    case NodeShape::fork:
    case NodeShape::bubble:
    case NodeShape::roundRect: break;
  }
  return {};
}

} // namespace

QSizeF shapeOuterSize(NodeShape shape, const QSizeF& content) {
  const ShapeFactors f = factorsOf(shape);
  // Hexagon content of 100 by 20 becomes 120.4 by 20, since 1.02 * 20 joins the width.
  return {f.widthFactor * content.width() + f.slant * content.height(),
          f.widthFactor * content.height() + f.extraHeight};
}

double shapeInnerWidth(NodeShape shape, double outerWidth, double contentHeight) {
  const ShapeFactors f = factorsOf(shape);
  // The slant uses the unscaled content height; the floor of 1 covers outlines narrower than their
  // slant.
  return std::max((outerWidth - f.slant * contentHeight) / f.widthFactor, 1.0);
}

} // namespace corvane
