#include "model/branch_layout.h"

#include "model/layout_run.h"
#include "model/sheet_layout.h"
#include "model/sheet_tree.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace corvane {

namespace {

bool isFloating(const MapNode& node) { return node.nodeType == NodeType::floating; }

// Whether the whole-sheet layout reaches the node from the root: each ancestor below the root open
// and not floating, the chain of parent ids ending at the root.
// Ids are looked up as views of the nodes' own strings: a table of every node costs no copy of
// its id (a reference count taken and dropped per node).
using IndexById = QHash<QStringView, int>;

bool reachedFromRoot(const QList<MapNode>& nodes, const IndexById& indexById, int index, int root) {
  qsizetype steps = 0;
  for (int current = index; current != root; ++steps) {
    const std::optional<QString>& parentId = nodes[current].parentId;
    if (!parentId || steps >= nodes.size()) return false;
    const int parent = indexById.value(QStringView(*parentId), -1);
    if (parent < 0) return false;
    if (parent != root && (nodes[parent].collapsed || isFloating(nodes[parent]))) return false;
    current = parent;
  }
  return true;
}

// The smallest of some points on one axis, and the node that has it (-1: the branch or the root,
// which the layout always reaches).
struct AxisLow {
  double value = std::numeric_limits<double>::infinity();
  int node = -1;
  void include(double at, int index) {
    if (at < value) {
      value = at;
      node = index;
    }
  }
};

} // namespace

std::optional<std::vector<std::optional<QPointF>>> layoutBranchOfStoredSheet(const QList<MapNode>& nodes,
                                                                              const QString& parentId,
                                                                              const QList<int>& branch,
                                                                              const QString& rootId,
                                                                              NodeMeasurer& measurer) {
  if (branch.isEmpty() || parentId == rootId) return std::nullopt;
  std::vector<bool> inBranch(size_t(nodes.size()), false);
  for (const int index : branch) {
    if (isFloating(nodes[index])) return std::nullopt;
    inBranch[size_t(index)] = true;
  }
  // One pass over the sheet files every id and reads every other node's point: every node but the
  // branch keeps its point, so the whole-sheet layout lays out the parent's branch alone, and their
  // points count towards the shift into the margin where the layout reaches them.
  IndexById indexById;
  indexById.reserve(nodes.size());
  AxisLow lowX;
  AxisLow lowY;
  QSet<QString> openFloating;
  for (int i = 0; i < nodes.size(); ++i) {
    const MapNode& node = nodes[i];
    indexById.insert(QStringView(node.id), i);
    if (inBranch[size_t(i)] || node.id == rootId) continue;
    if (!node.hasPosition()) return std::nullopt;
    const QPointF centre = *storedCentre(node, false);
    // A floating node's point always counts; another node's only where the layout reaches it.
    const int reach = isFloating(node) ? -1 : i;
    lowX.include(centre.x(), reach);
    lowY.include(centre.y(), reach);
    if (isFloating(node) && !node.collapsed) openFloating.insert(node.id);
  }
  // Which of two nodes of one id a parent id names depends on the order of the list.
  if (indexById.size() != nodes.size()) return std::nullopt;
  const int root = indexById.value(QStringView(rootId), -1);
  const int parent = indexById.value(QStringView(parentId), -1);
  if (root < 0 || parent < 0 || inBranch[size_t(root)]) return std::nullopt;
  const MapNode& top = nodes[parent];
  if (!top.hasPosition() || top.collapsed || isFloating(top) || !reachedFromRoot(nodes, indexById, parent, root))
    return std::nullopt;
  if (!openFloating.isEmpty())
    for (const MapNode& node : nodes)
      if (!isFloating(node) && node.parentId && openFloating.contains(*node.parentId)) return std::nullopt;

  // The branch on a list of its own: the parent first, then its nodes in the sheet's order, which
  // keeps the order of every node's children.
  std::vector<int> order(branch.begin(), branch.end());
  std::sort(order.begin(), order.end());
  QList<MapNode> own;
  own.reserve(qsizetype(order.size()) + 1);
  own.append(top);
  for (const int index : order) own.append(nodes[index]);
  const SheetTree tree(own, parentId);
  if (!tree.idsAreDistinct()) return std::nullopt;
  std::vector<bool> cleared(size_t(own.size()), true);
  cleared[0] = false;
  LayoutRun run(tree);
  run.readUnplaced = &cleared;
  run.topToBottom = true;
  buildChildren(run);
  const StoredPositions stored = storedPositions(run);
  for (int i = 0; i < own.size(); ++i) {
    run.sizes[size_t(i)] = measurer.measure(own[i], false);
    if (readsAsAnalysed(own[i], rootId)) run.analysed.insert(own[i].id);
  }
  placeNodeAt(run, stored, 0, *storedCentre(top, false));

  lowX.include(layout::rootCentre.x(), -1);
  lowY.include(layout::rootCentre.y(), -1);
  for (const std::optional<QPointF>& place : run.positions) {
    if (!place) continue;
    lowX.include(place->x(), -1);
    lowY.include(place->y(), -1);
  }
  for (const int low : {lowX.node, lowY.node})
    if (low >= 0 && !reachedFromRoot(nodes, indexById, low, root)) return std::nullopt;

  // As the whole-sheet layout gives them: shifted into the margin, then taken relative to the root.
  const QPointF shift = QPointF(layout::margin - lowX.value, layout::margin - lowY.value);
  const QPointF rootPlace = layout::rootCentre + shift;
  QHash<QString, QPointF> placeOf;
  placeOf.reserve(own.size());
  for (int i = 1; i < own.size(); ++i) {
    const std::optional<QPointF>& place = run.positions[size_t(i)];
    if (!place) continue;
    const QPointF moved = *place + shift;
    placeOf.insert(own[i].id, QPointF(moved.x() - rootPlace.x(), moved.y() - rootPlace.y()));
  }
  std::vector<std::optional<QPointF>> result;
  result.reserve(size_t(branch.size()));
  for (const int index : branch) {
    const MapNode& node = nodes[index];
    if (const auto place = placeOf.constFind(node.id); place != placeOf.cend()) {
      result.emplace_back(*place);
      continue;
    }
    // Below a folded node of the branch: moved as its nearest re-placed ancestor moved.
    std::optional<QPointF> follower;
    tree.forEachAncestor(tree.indexOf(node.id), [&](int ancestorIndex) {
      if (ancestorIndex == 0) return false;
      const MapNode& ancestor = own[ancestorIndex];
      const auto place = placeOf.constFind(ancestor.id);
      if (place == placeOf.cend()) return true;
      if (ancestor.hasPosition() && node.hasPosition())
        follower = QPointF(*node.positionX + (place->x() - *ancestor.positionX),
                           *node.positionY + (place->y() - *ancestor.positionY));
      return false;
    });
    result.push_back(follower);
  }
  return result;
}

} // namespace corvane
