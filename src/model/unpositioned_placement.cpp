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

// The places, relative to the root, of the nodes (other than the root) the layout reads as
// unplaced, by index into `nodes` in list order. `built` is the tree of the same nodes and root
// when the caller has it already; `earlier`, the run of an earlier version of the list, lays it
// out again from that run where it serves. With `reading.unplaced` only the nodes it names are
// placed: on a sheet of unplaced nodes a realign needs its branch, not every node.
std::vector<std::pair<int, QPointF>> unplacedPlaces(const QList<MapNode>& nodes, const QString& rootId,
                                                    NodeMeasurer& measurer, LayoutReading reading,
                                                    const SheetTree* built, const EarlierLayout* earlier) {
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

  // With a reading that names the nodes to place only those are read: a realign's branch is a
  // few nodes of a large sheet, and reading every node costs a cache miss each.
  std::vector<int> candidates;
  if (reading.unplaced) {
    for (size_t i = 0; i < reading.unplaced->size(); ++i)
      if ((*reading.unplaced)[i]) candidates.push_back(int(i));
  } else {
    for (int i = 0; i < nodes.size(); ++i)
      if (unplaced(i)) candidates.push_back(i);
  }
  const std::vector<bool> underFloating = tree.floatingAncestorFlags(&candidates);
  std::vector<std::pair<int, QPointF>> places;
  for (const int i : candidates) {
    const MapNode& node = nodes[i];
    if (node.id == rootId || underFloating[size_t(i)]) continue;
    const auto point = sheet.positions.constFind(node.id);
    if (point != sheet.positions.cend()) places.emplace_back(i, *point - *root);
  }
  return places;
}

// Copies of the nodes `unplacedPlaces` places, each at its place; a node counted as unplaced by
// `reading` loses its hand-placed mark, as a cleared one does.
QList<MapNode> placeUnplaced(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer& measurer,
                             LayoutReading reading, const SheetTree* built = nullptr,
                             const EarlierLayout* earlier = nullptr) {
  const std::vector<std::pair<int, QPointF>> places = unplacedPlaces(nodes, rootId, measurer, reading, built, earlier);
  QList<MapNode> placed;
  placed.reserve(qsizetype(places.size()));
  for (const auto& [index, place] : places) {
    MapNodeChanges changes;
    changes.positionX = place.x();
    changes.positionY = place.y();
    if (reading.unplaced && (*reading.unplaced)[size_t(index)]) changes.positionManual = false;
    placed.append(nodes[index].copyWith(changes));
  }
  return placed;
}

// `node` re-placed at `place` by a realign, which clears its hand-placed mark.
MapNode movedTo(const MapNode& node, const QPointF& place) {
  MapNodeChanges changes;
  changes.positionX = place.x();
  changes.positionY = place.y();
  changes.positionManual = false;
  return node.copyWith(changes);
}

// Each of `ids` on the sheet (the root and ids it does not hold left out) with the place `laidAt`
// gives it, or else with where it follows its nearest re-placed ancestor, none when it follows
// none: `take(id, index, place, laidOut)`.
template <class Take>
void followLaidPlaces(const QList<MapNode>& nodes, const QList<QString>& ids, const QString& rootId,
                      const SheetTree& tree, const QSet<QString>& moving, const QHash<QString, QPointF>& laidAt,
                      Take&& take) {
  for (const QString& id : ids) {
    const int index = tree.indexOf(id);
    if (id == rootId || index < 0) continue;
    if (const auto place = laidAt.constFind(id); place != laidAt.cend()) {
      take(id, index, std::optional<QPointF>(*place), true);
      continue;
    }
    const MapNode& node = nodes[index];
    std::optional<QPointF> followed;
    tree.forEachAncestor(index, [&](int ancestorIndex) {
      const MapNode& ancestor = nodes[ancestorIndex];
      if (!moving.contains(ancestor.id)) return false;
      const auto moved = laidAt.constFind(ancestor.id);
      if (moved == laidAt.cend()) return true;
      if (ancestor.hasPosition() && node.hasPosition())
        followed = QPointF(*node.positionX + (moved->x() - *ancestor.positionX),
                           *node.positionY + (moved->y() - *ancestor.positionY));
      return false;
    });
    take(id, index, followed, false);
  }
}

// `layoutMovedPlaces` over a sheet of distinct ids whose tree is `tree`: the sheet laid out as
// sorted top to bottom with the moving nodes' points cleared, read so instead of copied so, since
// a large sheet costs more to copy than to lay out around a branch; and only the places kept, a
// realign under the root of a flat sheet moving nearly every node.
QHash<QString, QPointF> movedPlacesOfDistinctIds(const QList<MapNode>& nodes, const QList<QString>& ids,
                                                 const QString& rootId, NodeMeasurer& measurer,
                                                 const EarlierLayout* earlier, const SheetTree& tree) {
  const QSet<QString> moving(ids.begin(), ids.end());
  std::vector<bool> cleared(size_t(nodes.size()), false);
  for (const QString& id : moving) {
    const int index = tree.indexOf(id);
    if (index >= 0 && id != rootId) cleared[size_t(index)] = true;
  }
  QHash<QString, QPointF> laidAt;
  const std::vector<std::pair<int, QPointF>> laid = unplacedPlaces(nodes, rootId, measurer, {&cleared, true}, &tree, earlier);
  laidAt.reserve(qsizetype(laid.size()));
  for (const auto& [index, place] : laid) laidAt.insert(nodes[index].id, place);
  QHash<QString, QPointF> result;
  result.reserve(ids.size());
  followLaidPlaces(nodes, ids, rootId, tree, moving, laidAt,
                   [&](const QString& id, int, const std::optional<QPointF>& place, bool) {
                     if (place) result.insert(id, *place);
                   });
  return result;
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
  // Freed on a worker thread at the end: the table of every id of a large sheet.
  auto ownTree = std::make_shared<const SheetTree>(nodes, rootId);
  const SheetTree& tree = *ownTree;
  QHash<QString, MapNode> result;
  result.reserve(ids.size());
  if (tree.idsAreDistinct()) {
    const QHash<QString, QPointF> places = movedPlacesOfDistinctIds(nodes, ids, rootId, measurer, earlier, tree);
    for (const QString& id : ids) {
      const int index = tree.indexOf(id);
      if (id == rootId || index < 0 || result.contains(id)) continue;
      const auto place = places.constFind(id);
      if (place == places.cend()) {
        result.insert(id, nodes[index]); // nothing it follows moved
        continue;
      }
      result.insert(id, movedTo(nodes[index], *place));
    }
    releaseOffThread(std::move(ownTree));
    return result;
  }
  // Which of two nodes of one id a parent id names depends on the order of the list itself.
  const QSet<QString> moving(ids.begin(), ids.end());
  QList<MapNode> ordered = byVerticalPosition(nodes);
  MapNodeChanges clear;
  clear.clearPosition = true;
  for (MapNode& node : ordered) {
    if (node.id != rootId && moving.contains(node.id)) node = node.copyWith(clear);
  }
  QList<MapNode> laid = placeUnpositionedNodes(ordered, rootId, measurer);
  QHash<QString, qsizetype> placeOf;
  QHash<QString, QPointF> laidAt;
  placeOf.reserve(laid.size());
  laidAt.reserve(laid.size());
  for (qsizetype i = 0; i < laid.size(); ++i) {
    placeOf.insert(laid[i].id, i);
    laidAt.insert(laid[i].id, QPointF(*laid[i].positionX, *laid[i].positionY));
  }
  std::vector<std::pair<QString, qsizetype>> own;
  followLaidPlaces(nodes, ids, rootId, tree, moving, laidAt,
                   [&](const QString& id, int index, const std::optional<QPointF>& place, bool laidOut) {
                     if (laidOut) own.emplace_back(id, placeOf.value(id));
                     else result.insert(id, place ? movedTo(nodes[index], *place) : nodes[index]);
                   });
  for (auto& [id, place] : own)
    if (!result.contains(id)) result.insert(id, std::move(laid[place])); // a name given twice is moved once
  releaseOffThread(std::move(ownTree));
  return result;
}

QHash<QString, StoredPoint> layoutMovedPlaces(const QList<MapNode>& nodes, const QList<QString>& ids,
                                              const QString& rootId, NodeMeasurer& measurer,
                                              const EarlierLayout* earlier, const SheetTree* built) {
  auto ownTree = built ? nullptr : std::make_shared<const SheetTree>(nodes, rootId);
  const SheetTree& tree = built ? *built : *ownTree;
  QHash<QString, StoredPoint> points;
  if (tree.idsAreDistinct()) {
    const QHash<QString, QPointF> places = movedPlacesOfDistinctIds(nodes, ids, rootId, measurer, earlier, tree);
    points.reserve(places.size());
    for (auto place = places.cbegin(); place != places.cend(); ++place)
      points.insert(place.key(), {place->x(), place->y()});
  } else {
    for (const MapNode& node : layoutMovedSubtree(nodes, ids, rootId, measurer, earlier))
      points.insert(node.id, {node.positionX, node.positionY});
  }
  if (ownTree) releaseOffThread(std::move(ownTree));
  return points;
}

} // namespace corvane
