#pragma once

#include "model/map_enums.h"

#include <QSizeF>

namespace corvane {

// How much room a node's outline takes around its content. Measurement and painting both fit the
// content with these two functions, so a measured node and a drawn node agree.

// Oval and diamond scale both sides, parallelogram and hexagon add a slant proportional to the
// height, a callout adds 8 px of height for its pointer; the other shapes add nothing.
QSizeF shapeOuterSize(NodeShape shape, const QSizeF& content);

// The widest content of the given height that fits an outline of the given width; at least 1.
double shapeInnerWidth(NodeShape shape, double outerWidth, double contentHeight);

} // namespace corvane
