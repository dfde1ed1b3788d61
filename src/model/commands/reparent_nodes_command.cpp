/*
 * Moves a subtree under another parent by writing rows for the moved nodes alone. The constructor
 * rejects a move that would close a cycle and remembers the old parent. Execute lays the subtree
 * out on a copy of the sheet, and undo writes back what was held at construction. Both rely on the
 * first moved node being the one that changes parent.
 */
#include "model/commands/reparent_nodes_command.h"

#include "model/reserved_attributes.h"
#include "model/sheet_tree.h"
#include "model/unpositioned_placement.h"

namespace corvane {

ReparentNodesCommand::ReparentNodesCommand(AppDatabase& database, QString newParentId, QString rootNodeId,
                                           QList<MapNode> sheetNodes, QList<MapNode> movedNodes, NodeMeasurer* measurer)
    : database_(database),
      newParentId_(std::move(newParentId)),
      rootNodeId_(std::move(rootNodeId)),
      sheetNodes_(std::move(sheetNodes)),
      movedNodes_(std::move(movedNodes)),
      measurer_(measurer) {
  if (movedNodes_.isEmpty()) return;
  bool isMoved = false;
  for (const MapNode& node : movedNodes_) isMoved = isMoved || node.id == newParentId_;
  if (isMoved || SheetTree(sheetNodes_, rootNodeId_).isWithin(newParentId_, movedNodes_.first().id))
    throw InvalidArgumentError(QStringLiteral("newParentId"), newParentId_,
                               QStringLiteral("a node cannot move under itself or its own descendants"));
  oldParentId_ = movedNodes_.first().parentId;
}

void ReparentNodesCommand::execute() {
  if (movedNodes_.isEmpty()) return;
  const QString movedId = movedNodes_.first().id;
  // The layout must see the new parent, so it is set on a copy; the held sheet keeps its state and
  // execute can run again after an undo.
  QList<MapNode> working = sheetNodes_;
  for (MapNode& node : working)
    if (node.id == movedId) node.parentId = newParentId_;
  QList<QString> ids;
  for (const MapNode& node : movedNodes_) ids.append(node.id);
  NodeMeasurer& measurer = measurer_ ? *measurer_ : NodeMeasurer::defaultInstance();
  const QHash<QString, MapNode> placed = layoutMovedSubtree(working, ids, rootNodeId_, measurer);
  QHash<QString, schema::NodesCompanion> changes;
  for (const MapNode& node : movedNodes_) {
    schema::NodesCompanion row;
    // Only the top of the subtree changes parent; the other rows leave the column unset.
    if (node.id == movedId) row.parentId = std::optional<QString>(newParentId_);
    const auto found = placed.find(node.id);
    // A node missing from the layout result gets an empty position here, not its old one.
    row.positionX = found != placed.end() ? found->positionX : std::nullopt;
    row.positionY = found != placed.end() ? found->positionY : std::nullopt;
    // The layout chose these places, so a hand-placed mark is dropped; undo restores it from the
    // held node.
    row.positionManual = false;
    changes.insert(node.id, row);
  }
  database_.updateNodes(movedNodes_.first().mapId, changes);
}

void ReparentNodesCommand::undo() {
  if (movedNodes_.isEmpty()) return;
  QHash<QString, schema::NodesCompanion> changes;
  for (const MapNode& node : movedNodes_) {
    schema::NodesCompanion row;
    if (&node == &movedNodes_.first()) row.parentId = oldParentId_;
    row.positionX = node.positionX;
    row.positionY = node.positionY;
    row.positionManual = node.positionManual;
    changes.insert(node.id, row);
  }
  database_.updateNodes(movedNodes_.first().mapId, changes);
}

} // namespace corvane
