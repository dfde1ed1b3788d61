/*
 * Balances the root's sides first, then lays out all nodes but the root from that balanced list,
 * and writes the result in one update.
 */
#include "model/commands/auto_align_layout_command.h"

#include "model/side_balance.h"
#include "model/unpositioned_placement.h"
#include "storage/store/app_database.h"

namespace corvane {

void AutoAlignLayoutCommand::execute() {
  const QList<MapNode> balanced = balanceRootSides(sheetNodes_, rootNodeId_, measurer_);
  QList<QString> ids;
  for (const MapNode& node : balanced)
    if (node.id != rootNodeId_) ids.append(node.id);
  const QHash<QString, MapNode> placed = layoutMovedSubtree(balanced, ids, rootNodeId_, measurer_);
  QList<MapNode> aligned;
  for (const MapNode& node : balanced) {
    // A node the layout returns no entry for keeps its balanced state.
    MapNode laid = placed.value(node.id, node);
    laid.positionManual = false;
    aligned.append(laid);
  }
  write(aligned);
}

void AutoAlignLayoutCommand::write(const QList<MapNode>& nodes) {
  // The map id below comes from the first node, so the list must not be empty and its nodes must
  // share one map.
  if (nodes.isEmpty()) return;
  QHash<QString, schema::NodesCompanion> changes;
  for (const MapNode& node : nodes) {
    // Undo writes the original nodes through here too, so these columns must cover everything
    // execute changes.
    schema::NodesCompanion row;
    row.positionX = node.positionX;
    row.positionY = node.positionY;
    row.positionSide = enumName(node.positionSide);
    row.positionManual = node.positionManual;
    changes.insert(node.id, row);
  }
  database_.updateNodes(nodes.first().mapId, changes);
}

} // namespace corvane
