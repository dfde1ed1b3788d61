#include "view/canvas/collapsed_badges.h"

namespace corvane {

std::vector<CollapsedBadge> collapsedBadges(const QList<MapNode>& sheetNodes,
                                            const QHash<QString, QPointF>& positions) {
  QHash<QString, int> childCounts;
  for (const MapNode& node : sheetNodes) {
    if (node.parentId) ++childCounts[*node.parentId];
  }
  std::vector<CollapsedBadge> badges;
  for (const MapNode& node : sheetNodes) {
    const int count = childCounts.value(node.id);
    const auto position = positions.constFind(node.id);
    if (!node.collapsed || count == 0 || position == positions.cend()) continue;
    const auto parent = node.parentId ? positions.constFind(*node.parentId) : positions.cend();
    const bool left = parent != positions.cend() && position->x() < parent->x();
    badges.push_back({node.id, left, count});
  }
  return badges;
}

} // namespace corvane
