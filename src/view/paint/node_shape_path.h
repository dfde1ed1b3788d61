#pragma once

#include "model/map_enums.h"

#include <QPainterPath>
#include <QSizeF>

namespace corvane {

// A node's outline in the box from (0, 0) to `size`. Fork, bubble and round rectangle give the
// plain box: the node view draws those as rounded boxes of its own.
QPainterPath nodeShapePath(NodeShape shape, QSizeF size);

// How far the hexagon's side points sit in from the left and right edges.
double hexagonInset(QSizeF size);

} // namespace corvane
