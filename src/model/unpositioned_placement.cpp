#include "model/unpositioned_placement.h"

#include "model/release_off_thread.h"
#include "model/sheet_layout.h"
#include "model/sheet_relayout.h"
#include "model/sheet_tree.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

namespace {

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

// Copies of the nodes (other than the root) the layout reads as unplaced, placed relative to the
// root; a node counted as unplaced by `reading` loses its hand-placed mark, as a cleared one does.
// `built` is the tree of the same nodes and root when the caller has it already; `earlier`, the
// run of an earlier version of the list, lays it out again from that run where it serves. With
// `reading.unplaced` only the nodes it names are placed and copied: on a sheet of unplaced nodes a
// realign needs its branch, not a copy of every node.
QList<MapNode> placeUnplaced(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer& measurer,
                             LayoutReading reading, const SheetTree* built = nullptr,
                             const EarlierLayout* earlier = nullptr) {
  const auto unplaced = [&](qsizetype i) {
    return !nodes[i].hasPosition() || (reading.unplaced && (*reading.unplaced)[size_t(i)]);
  };
  bool anyUnplaced = false;
  for (qsizetype i = 0; i < nodes.size() && !anyUnplaced; ++i) anyUnplaced = nodes[i].id != rootId && unplaced(i);
  if (!anyUnplaced) return {};
  std::optional<SheetTree> ownTree;
  const SheetTree& tree = built ? *built : ownTree.emplace(nodes, rootId);
  reading.unplacedOnly = true;
  std::optional<SheetLayout> relaid =
      earlier ? relayoutReading(tree, earlier->run, earlier->edit, measurer, reading) : std::nullopt;
  const SheetLayout sheet = relaid ? *std::move(relaid) : layoutSheet(tree, &measurer, reading);
  const auto root = sheet.positions.constFind(rootId);
  if (root == sheet.positions.cend()) return {};

  const std::vector<bool> underFloating = tree.floatingAncestorFlags();
  QList<MapNode> placed;
  // Room for every node read as unplaced, made once: growing a list of thousands of copies as it
  // fills moves them again and again.
  qsizetype unplacedCount = 0;
  for (qsizetype i = 0; i < nodes.size(); ++i) unplacedCount += unplaced(i) ? 1 : 0;
  placed.reserve(unplacedCount);
  for (int i = 0; i < nodes.size(); ++i) {
    const MapNode& node = nodes[i];
    if (node.id == rootId || !unplaced(i) || underFloating[size_t(i)]) continue;
    if (reading.unplaced && !(*reading.unplaced)[size_t(i)]) continue; // not placed by the layout
    const auto point = sheet.positions.constFind(node.id);
    if (point == sheet.positions.cend()) continue;
    MapNodeChanges changes;
    changes.positionX = point->x() - root->x();
    changes.positionY = point->y() - root->y();
    if (reading.unplaced && (*reading.unplaced)[size_t(i)]) changes.positionManual = false;
    placed.append(node.copyWith(changes));
  }
  return placed;
}

} // namespace

QList<MapNode> placeUnpositionedNodes(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer& measurer,
                                      const EarlierLayout* earlier) {
  return placeUnplaced(nodes, rootId, measurer, {}, nullptr, earlier);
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
                                           const QString& rootId, NodeMeasurer& measurer,
                                           const EarlierLayout* earlier) {
  const QSet<QString> moving(ids.begin(), ids.end());
  // Freed on a worker thread at the end: the table of every id of a large sheet.
  auto ownTree = std::make_shared<const SheetTree>(nodes, rootId);
  const SheetTree& tree = *ownTree;
  QList<MapNode> laid;
  if (tree.idsAreDistinct()) {
    // The sheet is laid out as sorted top to bottom with the moving nodes' points cleared, read
    // so instead of copied so: a large sheet costs more to copy than to lay out around a branch.
    std::vector<bool> cleared(size_t(nodes.size()), false);
    for (const QString& id : moving) {
      const int index = tree.indexOf(id);
      if (index >= 0 && id != rootId) cleared[size_t(index)] = true;
    }
    laid = placeUnplaced(nodes, rootId, measurer, {&cleared, true}, &tree, earlier);
  } else {
    // Which of two nodes of one id a parent id names depends on the order of the list itself.
    QList<MapNode> ordered = byVerticalPosition(nodes);
    MapNodeChanges clear;
    clear.clearPosition = true;
    for (MapNode& node : ordered) {
      if (node.id != rootId && moving.contains(node.id)) node = node.copyWith(clear);
    }
    laid = placeUnpositionedNodes(ordered, rootId, measurer);
  }
  // The laid-out nodes are found by their place in the layout's list and moved into the result
  // once every follower has read its ancestor's new place: a realign under the root of a flat
  // sheet takes nearly every node, and hashing or copying each one costs a third of the layout.
  QHash<QString, qsizetype> placeOf;
  placeOf.reserve(laid.size());
  for (qsizetype i = 0; i < laid.size(); ++i) placeOf.insert(laid[i].id, i);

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
  releaseOffThread(std::move(ownTree));
  return result;
}

} // namespace corvane
