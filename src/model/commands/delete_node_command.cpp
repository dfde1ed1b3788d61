/*
 * Deletes a node with its branch and keeps what the store removed, so undo can restore those rows,
 * and the ids of the deleted ones can be reported.
 */
#include "model/commands/delete_node_command.h"

#include "storage/store/app_database.h"

#include <variant>

namespace corvane {

void DeleteNodeCommand::execute() {
  snapshot_ = database_.removeNode(node_.id, true);
  deleted_ = true;
}

void DeleteNodeCommand::undo() {
  deleted_ = false;
  if (snapshot_)
    database_.restoreRemovedBranch(*snapshot_);
  else
    database_.writeNodeRow(node_.toRow());
}

std::optional<QSet<QString>> DeleteNodeCommand::writtenNodeIds() const {
  // An undo clears `deleted_` but keeps the snapshot, so both are tested.
  if (!deleted_ || !snapshot_) return std::nullopt;
  QSet<QString> ids{node_.id};
  for (const sql::SqlRow& row : snapshot_->nodes) {
    const sql::SqlValue id = row.value(QStringLiteral("id"));
    if (const auto* text = std::get_if<QString>(&id)) ids.insert(*text);
  }
  return ids;
}

} // namespace corvane
