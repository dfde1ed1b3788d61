#include "model/commands/resize_reflow.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

namespace {

bool isFloating(const MapNode& node) { return node.nodeType == NodeType::floating; }

// Lookups by id over a few calls are scans of the list; past that a table is built. A rename
// looks up a handful of ids on a sheet of tens of thousands of nodes, where building the tables
// cost more than the rest of the edit.
constexpr int scansBeforeATable = 4;

// One side of a reflow: a sheet's node list, where the nodes of one id may read as another node
// (the edited node over the sheet as it was before the edit), looked up by id as a table by id
// keeps them (the last node of an id wins) and by parent as a table of children keeps them (in
// list order, floating nodes left out).
class ReflowSide {
 public:
  explicit ReflowSide(const QList<MapNode>& nodes, const MapNode* replacement = nullptr)
      : nodes_(nodes), replacement_(replacement) {
    if (!replacement) return;
    for (qsizetype i = 0; i < nodes.size(); ++i)
      if (nodes[i].id == replacement->id) replaced_.push_back(i);
  }

  qsizetype size() const { return nodes_.size(); }
  const MapNode& at(qsizetype i) const {
    return std::binary_search(replaced_.begin(), replaced_.end(), i) ? *replacement_ : nodes_[i];
  }

  const MapNode* find(const QString& id) const {
    if (!indexById_ && ++idScans_ > scansBeforeATable) {
      indexById_.emplace();
      indexById_->reserve(size());
      for (qsizetype i = 0; i < size(); ++i) indexById_->insert(nodes_[i].id, i);
    }
    if (indexById_) {
      const auto found = indexById_->constFind(id);
      return found == indexById_->cend() ? nullptr : &at(*found);
    }
    for (qsizetype i = size(); i-- > 0;)
      if (nodes_[i].id == id) return &at(i);
    return nullptr;
  }

  QList<QString> childIds(const QString& parentId) const {
    if (!children_ && ++childScans_ > scansBeforeATable) {
      children_.emplace();
      for (qsizetype i = 0; i < size(); ++i) {
        const MapNode& node = at(i);
        if (node.parentId && !isFloating(node)) (*children_)[*node.parentId].append(node.id);
      }
    }
    if (children_) return children_->value(parentId);
    QList<QString> ids;
    for (qsizetype i = 0; i < size(); ++i) {
      const MapNode& node = at(i);
      if (node.parentId == parentId && !isFloating(node)) ids.append(node.id);
    }
    return ids;
  }

 private:
  const QList<MapNode>& nodes_;
  const MapNode* replacement_;
  std::vector<qsizetype> replaced_; // ascending
  mutable int idScans_ = 0;
  mutable int childScans_ = 0;
  mutable std::optional<QHash<QString, qsizetype>> indexById_;
  mutable std::optional<QHash<QString, QList<QString>>> children_;
};

class Displacements {
 public:
  explicit Displacements(const ReflowSide& nodes) : nodes_(nodes) {}

  // Shifts the node and its subtree; a node without a position or placed by hand stops the walk.
  // An explicit stack, as a legal chain can be far deeper than the call stack; the depth bound
  // ends a walk around a cycle of parent ids. A shift by nothing moves nothing and is not walked.
  void shift(const QString& id, QPointF by) {
    if (by.isNull()) return;
    std::vector<std::pair<QString, qsizetype>> pending{{id, 0}};
    while (!pending.empty()) {
      const auto [current, depth] = std::move(pending.back());
      pending.pop_back();
      const MapNode* found = nodes_.find(current);
      if (!found || !found->hasPosition() || found->positionManual || depth > nodes_.size()) continue;
      add(current, by);
      for (const QString& child : nodes_.childIds(current)) pending.emplace_back(child, depth + 1);
    }
  }
  void add(const QString& id, QPointF by) { moves_[id] += by; }
  const QHash<QString, QPointF>& moves() const { return moves_; }

 private:
  const ReflowSide& nodes_;
  QHash<QString, QPointF> moves_;
};

QPointF positionOf(const MapNode* node) {
  if (!node || !node->hasPosition()) return {0, 0};
  return {*node->positionX, *node->positionY};
}

ReflowGroupCommand reflowOf(const ReflowSide& after, NodeMeasurer& afterMeasurer, const ReflowSide& before,
                            NodeMeasurer& beforeMeasurer, AppDatabase& database, const QSet<QString>& changedIds,
                            const QString& rootId) {
  Displacements displacements(after);
  // A few changed ids are compared rather than hashed, once per node of the sheet.
  const bool fewChanged = changedIds.size() <= scansBeforeATable;
  const auto changed = [&](const QString& id) {
    return fewChanged ? std::any_of(changedIds.cbegin(), changedIds.cend(), [&](const QString& c) { return c == id; })
                      : changedIds.contains(id);
  };
  for (qsizetype i = 0; i < after.size(); ++i) {
    const MapNode& node = after.at(i);
    if (!changed(node.id)) continue;
    const MapNode* was = before.find(node.id);
    if (!was) continue;
    const bool isRoot = node.id == rootId;
    const QSizeF newSize = afterMeasurer.measure(node, isRoot);
    const QSizeF oldSize = beforeMeasurer.measure(*was, isRoot);
    const double dw = newSize.width() - oldSize.width();
    const double dh = newSize.height() - oldSize.height();
    if (std::abs(dw) < 0.01 && std::abs(dh) < 0.01) continue;
    if (isRoot) {
      for (const QString& child : after.childIds(node.id)) {
        const bool right = after.find(child)->positionX.value_or(0) >= 0;
        displacements.shift(child, {right ? dw / 2 : -dw / 2, 0});
      }
      continue;
    }
    if (!node.parentId || isFloating(node) || !node.hasPosition()) continue;
    const MapNode* parent = after.find(*node.parentId);
    const QPointF parentAt = *node.parentId == rootId || !parent ? QPointF(0, 0) : positionOf(parent);
    const double sigma = *node.positionX >= parentAt.x() ? 1.0 : -1.0;
    displacements.add(node.id, {sigma * dw / 2, 0});
    const QList<QString> kids = after.childIds(node.id);
    for (const QString& child : kids) displacements.shift(child, {sigma * dw, 0});
    if (dh < 0 && !node.collapsed && !kids.isEmpty()) continue;
    // The same height pushes no sibling: their walk would only add moves of nothing.
    if (dh == 0) continue;
    for (const QString& sibling : after.childIds(*node.parentId)) {
      if (sibling == node.id) continue;
      const MapNode& other = *after.find(sibling);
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
    const MapNode& node = *after.find(it.key());
    if (!node.hasPosition()) continue;
    affected.append(node);
    MapNodeChanges changes;
    changes.positionX = *node.positionX + it->x();
    changes.positionY = *node.positionY + it->y();
    moved.insert(node.id, node.copyWith(changes));
    const MapNode* old = before.find(node.id);
    oldPositions.insert(node.id, {(old ? *old : node).positionX, (old ? *old : node).positionY});
  }
  return ReflowGroupCommand(database, affected, moved, oldPositions);
}

} // namespace

ReflowGroupCommand buildResizeReflow(const QList<MapNode>& after, NodeMeasurer& afterMeasurer,
                                     const QList<MapNode>& before, NodeMeasurer& beforeMeasurer, AppDatabase& database,
                                     const QSet<QString>& changedIds, const QString& rootId) {
  return reflowOf(ReflowSide(after), afterMeasurer, ReflowSide(before), beforeMeasurer, database, changedIds, rootId);
}

ReflowGroupCommand reflowForEditedNode(AppDatabase& database, const MapNode& edited, const ResizeContext& context) {
  // The sheet after the edit is read as the context's sheet with the edited node in place of its
  // own, instead of copied.
  return reflowOf(ReflowSide(context.sheetNodes, &edited), *context.measurer, ReflowSide(context.sheetNodes),
                  *context.measurer, database, {edited.id}, context.rootNodeId);
}

} // namespace corvane
