/*
 * Writes one node row and, when an undo came before, puts back the branch rows that this undo took
 * away.
 */
#include "model/commands/add_child_node_command.h"

#include "app/log/log.h"
#include "storage/store/app_database.h"

namespace corvane {

void AddChildNodeCommand::execute() {
  Log::debug(QStringLiteral("[cmd] add node"), {FlagLogField(QStringLiteral("hasParent"), node_.parentId.has_value()),
                                                 FlagLogField(QStringLiteral("positioned"), node_.positionX.has_value())});
  schema::NodesCompanion row = node_.toRow();
  // The row is written without an embedding, whatever toRow gave.
  row.embedding = std::optional<QByteArray>();
  database_.writeNodeRow(row);
  // Read before the snapshot is reset below: a redo that restores a branch writes more than this
  // node.
  wroteOnlyTheNode_ = !snapshot_;
  if (snapshot_) {
    const RemovedBranchRows snapshot = std::move(*snapshot_);
    snapshot_.reset();
    database_.restoreRemovedBranch(snapshot);
  }
}

void AddChildNodeCommand::undo() {
  wroteOnlyTheNode_ = false;
  snapshot_ = database_.removeNode(node_.id, true);
}

std::optional<QSet<QString>> AddChildNodeCommand::writtenNodeIds() const {
  if (!wroteOnlyTheNode_) return std::nullopt;
  return QSet<QString>{node_.id};
}

} // namespace corvane
