#pragma once

#include "model/map_node.h"
#include "model/node_measurer.h"

#include <QList>

namespace corvane {

// Moves main branches between the root's two sides until neither side can get lighter: each
// round switches the lightest branch of the heavier side whose room (subtree height plus the
// sibling gap) is smaller than the imbalance. Hand-placed main branches keep their side. Returns
// the same list when nothing switches.
QList<MapNode> balanceRootSides(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer& measurer);

} // namespace corvane
