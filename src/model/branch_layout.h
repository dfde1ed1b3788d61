#pragma once

#include "model/map_node.h"
#include "model/node_measurer.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// The places `layoutMovedSubtree` gives every node below `parentId` (the `branch`, by index into
// `nodes`: all of the parent's descendants), worked out from that branch alone: on a sheet where
// every other node keeps a stored point, the whole-sheet layout puts the rest at their points and
// lays the parent's branch out from the parent's, so only the branch is measured and placed and
// the rest read once for the shift into the margin. Per branch node, its new point relative to the
// root (none: it keeps its own). None where the sheet is not so (a node elsewhere without a point,
// an open floating node with children, ids that repeat, a parent out of the root's reach): the
// caller then lays the whole sheet out.
std::optional<std::vector<std::optional<QPointF>>> layoutBranchOfStoredSheet(const QList<MapNode>& nodes,
                                                                              const QString& parentId,
                                                                              const QList<int>& branch,
                                                                              const QString& rootId,
                                                                              NodeMeasurer& measurer);

} // namespace corvane
