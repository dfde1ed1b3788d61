#pragma once

#include "model/map_enums.h"

#include <QPainterPath>
#include <QPointF>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// The curve of a connector or relation: it leaves `from` and reaches `to` horizontally, so
// branches read left to right whatever their vertical offset.
QPainterPath connectorPath(QPointF from, QPointF to);

// The part of the connector curve that may cross `visible`, as pieces of the same cubic. A
// stroke costs as much as its whole length even where it is clipped away, so a connector
// thousands of pixels long is cut down to the pieces near the view before it is stroked.
QPainterPath connectorPathWithin(QPointF from, QPointF to, const QRectF& visible);

// Boxes that together hold the connector curve where it may meet `area`, each cut down (by
// halving the cubic) until no side is longer than `pieceLimit`, or sixteen halvings deep.
std::vector<QRectF> connectorPiecesWithin(QPointF from, QPointF to, const QRectF& area, double pieceLimit);

// Whether the connector curve comes into `area` (closed): its box may cross an area the curve
// itself passes far from, as a connector from the root to a child far down passes every box
// between them. A curve within a pixel's width of a corner may count as reaching it.
bool connectorReaches(QPointF from, QPointF to, const QRectF& area);

// The (on, off) lengths of a pattern; none for `solid`.
std::optional<std::pair<double, double>> dashIntervals(DashPattern pattern);

// The visible pieces of `path` for the pattern. Each contour starts again with a visible piece,
// so a closed outline made of several contours never begins in a gap. `solid` gives the path
// itself.
QPainterPath dashPath(const QPainterPath& path, DashPattern pattern);

} // namespace corvane
