#include "model/unpositioned_placement.h"

#include "model/sheet_layout.h"
#include "model/sheet_tree.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

MapNode withPosition(const MapNode& node, double x, double y) {
  MapNodeChanges changes;
  changes.positionX = x;
  changes.positionY = y;
  return node.copyWith(changes);
}

// Sorted by positionY, unplaced last, equal values in input order: re-placed siblings then keep
// their previous top-to-bottom order.
QList<MapNode> byVerticalPosition(const QList<MapNode>& nodes) {
  // The order is found on indexes and the nodes copied once: moving whole nodes about in the sort
  // costs more than the layout that follows on a large sheet.
  std::vector<qsizetype> order(size_t(nodes.size()));
  for (qsizetype i = 0; i < nodes.size(); ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
    const std::optional<double>& a = nodes[left].positionY;
    const std::optional<double>& b = nodes[right].positionY;
    if (!a || !b) return a.has_value() && !b.has_value();
    return *a < *b;
  });
  QList<MapNode> sorted;
  sorted.reserve(nodes.size());
  for (qsizetype i : order) sorted.append(nodes[i]);
  return sorted;
}

} // namespace

QList<MapNode> placeUnpositionedNodes(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer& measurer) {
  const bool anyUnplaced = std::any_of(nodes.begin(), nodes.end(),
                                       [&](const MapNode& n) { return n.id != rootId && !n.hasPosition(); });
  if (!anyUnplaced) return {};
  const SheetLayout sheet = layoutSheet(nodes, rootId, &measurer);
  const auto root = sheet.positions.constFind(rootId);
  if (root == sheet.positions.cend()) return {};

  const SheetTree tree(nodes, rootId);
  const std::vector<bool> underFloating = tree.floatingAncestorFlags();
  QList<MapNode> placed;
  for (int i = 0; i < nodes.size(); ++i) {
    const MapNode& node = nodes[i];
    if (node.id == rootId || node.hasPosition() || underFloating[size_t(i)]) continue;
    const auto point = sheet.positions.constFind(node.id);
    if (point == sheet.positions.cend()) continue;
    placed.append(withPosition(node, point->x() - root->x(), point->y() - root->y()));
  }
  return placed;
}

MapDocument placeUnpositionedDocumentNodes(const MapDocument& document, NodeMeasurer& measurer) {
  QHash<QString, MapNode> placed;
  for (const MapSheet& sheet : document.sheets) {
    for (MapNode& node : placeUnpositionedNodes(document.nodesOnSheet(sheet.id), sheet.rootNodeId, measurer))
      placed.insert(node.id, std::move(node));
  }
  if (placed.isEmpty()) return document;
  QList<MapNode> nodes = document.nodes;
  for (MapNode& node : nodes) {
    if (const auto it = placed.constFind(node.id); it != placed.cend()) node = *it;
  }
  return document.copyWith(std::move(nodes));
}

QHash<QString, MapNode> layoutMovedSubtree(const QList<MapNode>& nodes, const QList<QString>& ids,
                                           const QString& rootId, NodeMeasurer& measurer) {
  const QSet<QString> moving(ids.begin(), ids.end());
  QList<MapNode> ordered = byVerticalPosition(nodes);
  MapNodeChanges clear;
  clear.clearPosition = true;
  for (MapNode& node : ordered) {
    if (node.id != rootId && moving.contains(node.id)) node = node.copyWith(clear);
  }
  // The laid-out nodes are found by their place in the layout's list and moved into the result
  // once every follower has read its ancestor's new place: a realign under the root of a flat
  // sheet takes nearly every node, and hashing or copying each one costs a third of the layout.
  QList<MapNode> laid = placeUnpositionedNodes(ordered, rootId, measurer);
  QHash<QString, qsizetype> placeOf;
  placeOf.reserve(laid.size());
  for (qsizetype i = 0; i < laid.size(); ++i) placeOf.insert(laid[i].id, i);

  const SheetTree tree(nodes, rootId);
  QHash<QString, MapNode> result;
  result.reserve(ids.size());
  std::vector<std::pair<QString, qsizetype>> own;
  for (const QString& id : ids) {
    const int index = tree.indexOf(id);
    if (id == rootId || index < 0) continue;
    if (const auto place = placeOf.constFind(id); place != placeOf.cend()) {
      own.emplace_back(id, *place);
      continue;
    }
    const MapNode& node = nodes[index];
    MapNode follower = node;
    tree.forEachAncestor(index, [&](int ancestorIndex) {
      const MapNode& ancestor = nodes[ancestorIndex];
      if (!moving.contains(ancestor.id)) return false;
      const auto place = placeOf.constFind(ancestor.id);
      if (place == placeOf.cend()) return true;
      const MapNode& moved = laid[*place];
      if (ancestor.hasPosition() && node.hasPosition()) {
        MapNodeChanges shift;
        shift.positionX = *node.positionX + (*moved.positionX - *ancestor.positionX);
        shift.positionY = *node.positionY + (*moved.positionY - *ancestor.positionY);
        shift.positionManual = false;
        follower = node.copyWith(shift);
      }
      return false;
    });
    result.insert(id, follower);
  }
  for (auto& [id, place] : own)
    if (!result.contains(id)) result.insert(id, std::move(laid[place])); // a name given twice is moved once
  return result;
}

} // namespace corvane
