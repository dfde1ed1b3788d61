/*
 * Tracks one drag from grab to drop and decides what the drop means. Starting copies the sheet and
 * collects the moving nodes and possible targets, each update adds to the offset and picks the
 * nearest target, and ending turns that state into an outcome. After a drop the offset lives on as
 * a pending one, so nodes keep their dropped place until clearPending is called.
 */
#include "view/canvas/node_drag.h"

#include "model/layout_run.h"

#include <QLineF>

#include <algorithm>

namespace corvane {

// Grabbing the root drags the whole sheet and leaves no candidates, so it can only pan.
void NodeDrag::start(const QString& grabbedId, const QList<MapNode>& sheetNodes,
                     const QHash<QString, QPointF>& positions, const QString& rootId) {
  grabbedId_ = grabbedId;
  rootId_ = rootId;
  nodes_ = sheetNodes;
  positions_ = positions;
  offset_ = {};
  dropTargetId_.reset();
  draggedIds_.clear();
  if (grabbedId == rootId) {
    for (const MapNode& node : sheetNodes) draggedIds_.insert(node.id);
  } else {
    draggedIds_ = subtreeIds(grabbedId, sheetNodes);
  }
  startCentres_.clear();
  // A node without a position gets no start centre, and therefore no entry in the moves.
  for (const QString& id : std::as_const(draggedIds_))
    if (const auto found = positions.constFind(id); found != positions.cend()) startCentres_.insert(id, *found);
  candidates_.clear();
  candidateIndex_.clear();
  if (grabbedId == rootId) return;
  for (const MapNode& node : sheetNodes) {
    // Skipping the dragged nodes keeps a node from being dropped into its own subtree.
    if (draggedIds_.contains(node.id)) continue;
    const auto found = positions.constFind(node.id);
    if (found == positions.cend()) continue;
    // The index key is the slot the next line fills, so the two calls must stay paired and in this
    // order.
    candidateIndex_.insert(int(candidates_.size()), QRectF(*found - QPointF(0.5, 0.5), QSizeF(1, 1)));
    candidates_.push_back({node.id, *found});
  }
}

void NodeDrag::update(QPointF sceneDelta) {
  if (!active()) return;
  offset_ += sceneDelta;
  if (grabbedId_ == rootId_) {
    dropTargetId_.reset();
    return;
  }
  const QPointF centre = startCentres_.value(grabbedId_, QPointF(0, 0)) + offset_;
  // The square is only a quick filter; its corners lie beyond the drop distance, and the length
  // test below settles it.
  const QRectF near(centre - QPointF(dropDistance, dropDistance), QSizeF(2 * dropDistance, 2 * dropDistance));
  dropTargetId_.reset();
  // Starting at the limit with a strict comparison means a node exactly 80 away is no target.
  double bestDistance = dropDistance;
  // Ascending indexes keep the sheet order, so the first found still wins a tie.
  for (int i : candidateIndex_.query(near.adjusted(-1, -1, 1, 1))) {
    const double distance = QLineF(centre, candidates_[size_t(i)].centre).length();
    if (distance < bestDistance) {
      bestDistance = distance;
      dropTargetId_ = candidates_[size_t(i)].id;
    }
  }
}

DropOutcome NodeDrag::end() {
  DropOutcome outcome;
  if (!active()) return outcome;
  outcome.grabbedId = grabbedId_;
  const QPointF root = positions_.value(rootId_, layout::rootCentre);
  QHash<QString, const MapNode*> byId;
  for (const MapNode& node : nodes_) byId.insert(node.id, &node);
  QStringList onSheet;
  for (const MapNode& node : nodes_) {
    if (!draggedIds_.contains(node.id)) continue;
    if (node.id == grabbedId_)
      onSheet.prepend(node.id);
    else
      onSheet.append(node.id);
    const auto start = startCentres_.constFind(node.id);
    if (start == startCentres_.cend()) continue;
    // Places are stored relative to the root: a start of (300, 100) dragged by (20, -10) with the
    // root at (200, 100) becomes (120, -10).
    outcome.moves.append({node.id, start->x() + offset_.x() - root.x(), start->y() + offset_.y() - root.y(),
                          node.positionX, node.positionY});
  }
  // The grabbed node leads the moves as well, so a handler can rely on either list's order.
  std::stable_partition(outcome.moves.begin(), outcome.moves.end(),
                        [this](const DroppedPlace& move) { return move.nodeId == grabbedId_; });
  // Copied first, because the clearing below ends the drag and wipes the members the decision
  // still needs.
  const QPointF offset = offset_;
  const QSet<QString> dragged = draggedIds_;
  const std::optional<QString> target = dropTargetId_;
  const bool grabbedRoot = grabbedId_ == rootId_;
  const MapNode* grabbed = byId.value(grabbedId_);
  grabbedId_.clear();
  dropTargetId_.reset();
  draggedIds_.clear();
  startCentres_.clear();
  offset_ = {};

  if (grabbedRoot) {
    outcome.kind = DropOutcome::Kind::pan;
    outcome.panOffset = offset;
    return outcome;
  }
  if (outcome.moves.isEmpty() && !target) return outcome;
  pendingIds_ = dragged;
  pendingOffset_ = offset;
  // Dropping a node near its present parent is a plain move, not a re-parent.
  if (target && (!grabbed || grabbed->parentId != *target)) {
    outcome.kind = DropOutcome::Kind::reparent;
    outcome.targetId = *target;
    outcome.nodeIds = onSheet;
  } else if (!outcome.moves.isEmpty()) {
    outcome.kind = DropOutcome::Kind::move;
  }
  return outcome;
}

QPointF NodeDrag::shownCentre(const QString& nodeId, QPointF layoutCentre) const {
  // The running drag comes first, so a node that is also pending from an earlier drop is shifted
  // by one offset and not by both.
  if (active() && draggedIds_.contains(nodeId)) return layoutCentre + offset_;
  if (pendingIds_.contains(nodeId)) return layoutCentre + pendingOffset_;
  return layoutCentre;
}

void NodeDrag::clearPending() {
  pendingIds_.clear();
  pendingOffset_ = {};
}

} // namespace corvane
