#include "model/commands/delete_node_command.h"

#include "storage/store/app_database.h"

namespace corvane {

void DeleteNodeCommand::execute() { snapshot_ = database_.removeNode(node_.id, true); }

void DeleteNodeCommand::undo() {
  if (snapshot_)
    database_.restoreRemovedBranch(*snapshot_);
  else
    database_.writeNodeRow(node_.toRow());
}

} // namespace corvane
