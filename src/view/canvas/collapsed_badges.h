#pragma once

#include "model/map_node.h"

#include <QHash>
#include <QPointF>

#include <vector>

namespace corvane {

// The badge beside a collapsed node that has children: how many direct children it hides and on which side they lie.
struct CollapsedBadge {
  QString nodeId;
  bool childrenOnLeft = false;
  int childCount = 0;

  bool operator==(const CollapsedBadge&) const = default;
};

// One badge per collapsed node of `sheetNodes` that has a child and a place in `positions`, in the order of the nodes.
// Its children lie to the left when the node stands left of its parent; a node without a parent, or whose parent has no
// place, counts as right.
std::vector<CollapsedBadge> collapsedBadges(const QList<MapNode>& sheetNodes, const QHash<QString, QPointF>& positions);

} // namespace corvane
