/*
 * Writes a group's new positions in one database call on execute and the stored old ones on undo;
 * with no moved nodes, execute leaves the database untouched.
 */
#include "model/commands/reflow_group_command.h"

#include "app/log/log.h"

namespace corvane {

void ReflowGroupCommand::execute() {
  if (movedNodes_.isEmpty()) return;
  QHash<QString, NodePosition> positions;
  for (auto it = movedNodes_.begin(); it != movedNodes_.end(); ++it) {
    Log::debug(QStringLiteral("[cmd] reflow moved a node"));
    positions.insert(it.key(), {it->positionX, it->positionY});
  }
  database_.updateNodePositions(positions);
}

void ReflowGroupCommand::undo() { database_.updateNodePositions(oldPositions_); }

} // namespace corvane
