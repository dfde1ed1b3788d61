#include "model/commands/resize_reflow.h"

#include <QPointF>
#include <cmath>
#include <utility>
#include <vector>

namespace corvane {

namespace {

bool isFloating(const MapNode& node) { return node.nodeType == NodeType::floating; }

class Displacements {
 public:
  Displacements(const QHash<QString, MapNode>& nodes, const QHash<QString, QList<QString>>& children)
      : nodes_(nodes), children_(children) {}

  // Shifts the node and its subtree; a node without a position or placed by hand stops the walk.
  // An explicit stack, as a legal chain can be far deeper than the call stack; the depth bound
  // ends a walk around a cycle of parent ids.
  void shift(const QString& id, QPointF by) {
    std::vector<std::pair<QString, qsizetype>> pending{{id, 0}};
    while (!pending.empty()) {
      const auto [current, depth] = std::move(pending.back());
      pending.pop_back();
      const auto found = nodes_.find(current);
      if (found == nodes_.end() || !found->hasPosition() || found->positionManual || depth > nodes_.size()) continue;
      add(current, by);
      const auto kids = children_.constFind(current);
      if (kids == children_.constEnd()) continue;
      for (const QString& child : *kids) pending.emplace_back(child, depth + 1);
    }
  }
  void add(const QString& id, QPointF by) { moves_[id] += by; }
  const QHash<QString, QPointF>& moves() const { return moves_; }

 private:
  const QHash<QString, MapNode>& nodes_;
  const QHash<QString, QList<QString>>& children_;
  QHash<QString, QPointF> moves_;
};

QPointF positionOf(const MapNode* node) {
  if (!node || !node->hasPosition()) return {0, 0};
  return {*node->positionX, *node->positionY};
}

} // namespace

ReflowGroupCommand buildResizeReflow(const QList<MapNode>& after, NodeMeasurer& afterMeasurer,
                                     const QList<MapNode>& before, NodeMeasurer& beforeMeasurer, AppDatabase& database,
                                     const QSet<QString>& changedIds, const QString& rootId) {
  QHash<QString, MapNode> afterById, beforeById;
  QHash<QString, QList<QString>> children;
  for (const MapNode& node : after) {
    afterById.insert(node.id, node);
    if (node.parentId && !isFloating(node)) children[*node.parentId].append(node.id);
  }
  for (const MapNode& node : before) beforeById.insert(node.id, node);

  Displacements displacements(afterById, children);
  for (const MapNode& node : after) {
    if (!changedIds.contains(node.id) || !beforeById.contains(node.id)) continue;
    const bool isRoot = node.id == rootId;
    const QSizeF newSize = afterMeasurer.measure(node, isRoot);
    const QSizeF oldSize = beforeMeasurer.measure(beforeById.value(node.id), isRoot);
    const double dw = newSize.width() - oldSize.width();
    const double dh = newSize.height() - oldSize.height();
    if (std::abs(dw) < 0.01 && std::abs(dh) < 0.01) continue;
    if (isRoot) {
      for (const QString& child : children.value(node.id)) {
        const MapNode& childNode = afterById[child];
        const bool right = childNode.positionX.value_or(0) >= 0;
        displacements.shift(child, {right ? dw / 2 : -dw / 2, 0});
      }
      continue;
    }
    if (!node.parentId || isFloating(node) || !node.hasPosition()) continue;
    const auto parent = afterById.find(*node.parentId);
    const QPointF parentAt = *node.parentId == rootId || parent == afterById.end() ? QPointF(0, 0) : positionOf(&*parent);
    const double sigma = *node.positionX >= parentAt.x() ? 1.0 : -1.0;
    displacements.add(node.id, {sigma * dw / 2, 0});
    const QList<QString> kids = children.value(node.id);
    for (const QString& child : kids) displacements.shift(child, {sigma * dw, 0});
    if (dh < 0 && !node.collapsed && !kids.isEmpty()) continue;
    for (const QString& sibling : children.value(*node.parentId)) {
      if (sibling == node.id) continue;
      const MapNode& other = afterById[sibling];
      if (!other.hasPosition() || *other.positionY == *node.positionY) continue;
      const double otherSigma = *other.positionX >= parentAt.x() ? 1.0 : -1.0;
      if (otherSigma != sigma) continue;
      displacements.shift(sibling, {0, *other.positionY > *node.positionY ? dh / 2 : -dh / 2});
    }
  }

  QList<MapNode> affected;
  QHash<QString, MapNode> moved;
  QHash<QString, NodePosition> oldPositions;
  for (auto it = displacements.moves().begin(); it != displacements.moves().end(); ++it) {
    if (it->isNull()) continue;
    const MapNode& node = afterById[it.key()];
    if (!node.hasPosition()) continue;
    affected.append(node);
    MapNodeChanges changes;
    changes.positionX = *node.positionX + it->x();
    changes.positionY = *node.positionY + it->y();
    moved.insert(node.id, node.copyWith(changes));
    const MapNode& old = beforeById.contains(node.id) ? beforeById[node.id] : node;
    oldPositions.insert(node.id, {old.positionX, old.positionY});
  }
  return ReflowGroupCommand(database, affected, moved, oldPositions);
}

namespace {

// Whether the reflow for `edited` surely moves nothing: its box keeps its size, or it is neither
// the root nor a node at a stored point below a parent. The sizes are measured as the reflow
// measures them. Then the sheet need not be copied and indexed to find that out (a rename on a
// large sheet, where nodes are placed beside their parents, copied every node three times).
bool movesNothing(const MapNode& edited, const ResizeContext& context) {
  const MapNode* before = nullptr;
  for (const MapNode& node : context.sheetNodes) {
    if (node.id != edited.id) continue;
    // Which of two nodes of one id the reflow reads depends on its tables: left to it.
    if (before) return false;
    before = &node;
  }
  if (!before) return true;
  const bool isRoot = edited.id == context.rootNodeId;
  const QSizeF newSize = context.measurer->measure(edited, isRoot);
  const QSizeF oldSize = context.measurer->measure(*before, isRoot);
  if (std::abs(newSize.width() - oldSize.width()) < 0.01 && std::abs(newSize.height() - oldSize.height()) < 0.01)
    return true;
  return !isRoot && (!edited.parentId || isFloating(edited) || !edited.hasPosition());
}

} // namespace

ReflowGroupCommand reflowForEditedNode(AppDatabase& database, const MapNode& edited, const ResizeContext& context) {
  if (movesNothing(edited, context)) return ReflowGroupCommand(database, {}, {}, {});
  QList<MapNode> after = context.sheetNodes;
  for (MapNode& node : after)
    if (node.id == edited.id) node = edited;
  return buildResizeReflow(after, *context.measurer, context.sheetNodes, *context.measurer, database, {edited.id},
                           context.rootNodeId);
}

} // namespace corvane
