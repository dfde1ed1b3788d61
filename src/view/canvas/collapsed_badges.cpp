/*
 * Works in passes over the sheet's nodes: one picks the folded nodes that have a place, one counts
 * their direct children, and one emits badges in node order. Counting through a hash avoids
 * searching all nodes for each parent.
 */
#include "view/canvas/collapsed_badges.h"

namespace corvane {

std::vector<CollapsedBadge> collapsedBadges(const QList<MapNode>& sheetNodes,
                                            const QHash<QString, QPointF>& positions) {
  // Only the folded nodes shown carry a badge: only their children are counted.
  QHash<QString, int> childCounts;
  for (const MapNode& node : sheetNodes)
    if (node.collapsed && positions.contains(node.id)) childCounts.insert(node.id, 0);
  std::vector<CollapsedBadge> badges;
  if (childCounts.isEmpty()) return badges;
  for (const MapNode& node : sheetNodes) {
    if (!node.parentId) continue;
    const auto counted = childCounts.find(*node.parentId);
    if (counted != childCounts.end()) ++*counted;
  }
  for (const MapNode& node : sheetNodes) {
    if (!node.collapsed) continue;
    const int count = childCounts.value(node.id);
    const auto position = positions.constFind(node.id);
    if (count == 0 || position == positions.cend()) continue;
    const auto parent = node.parentId ? positions.constFind(*node.parentId) : positions.cend();
    // The comparison is strict: a node at x = -120 under a parent at 0 is left, one at the same x
    // is right.
    const bool left = parent != positions.cend() && position->x() < parent->x();
    badges.push_back({node.id, left, count});
  }
  return badges;
}

} // namespace corvane
