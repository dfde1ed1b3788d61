/*
 * Drag results go to the database in one updateNodes call; execute and undo share write() and
 * differ only in which coordinates and flag it picks.
 */
#include "model/commands/move_nodes_command.h"

#include "storage/store/app_database.h"

namespace corvane {

std::optional<QSet<QString>> MoveNodesCommand::writtenNodeIds() const {
  QSet<QString> ids;
  for (const NodeMove& move : moves_) ids.insert(move.node.id);
  return ids;
}

void MoveNodesCommand::write(bool toNew) {
  if (moves_.isEmpty()) return;
  QHash<QString, schema::NodesCompanion> changes;
  for (const NodeMove& move : moves_) {
    schema::NodesCompanion row;
    row.positionX = toNew ? std::optional<double>(move.newX) : move.oldX;
    row.positionY = toNew ? std::optional<double>(move.newY) : move.oldY;
    // `&&` binds before `?:`, so undo, like every node but the grabbed one, writes the flag held
    // in move.node.
    row.positionManual = toNew && move.node.id == grabbedNodeId_ ? true : move.node.positionManual;
    changes.insert(move.node.id, row);
  }
  database_.updateNodes(moves_.first().node.mapId, changes);
}

} // namespace corvane
