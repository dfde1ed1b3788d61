#pragma once

#include "model/commands/edit_command.h"
#include "model/map_node.h"
#include "storage/store/maps/removed_branch_rows.h"

#include <optional>

namespace corvane {

class AppDatabase;

// Deletes a node with its whole branch, its relations, chats, AI contributions and boundary
// memberships; undo puts exactly the removed rows back.
class DeleteNodeCommand : public EditCommand {
 public:
  DeleteNodeCommand(AppDatabase& database, MapNode node) : database_(database), node_(std::move(node)) {}

  QString label() const override { return QStringLiteral("Delete node"); }
  void execute() override;
  void undo() override;
  // After a run that deleted: the rows of the removed branch. An undo puts back relations and
  // more that no id names.
  std::optional<QSet<QString>> writtenNodeIds() const override;

 private:
  AppDatabase& database_;
  MapNode node_;
  std::optional<RemovedBranchRows> snapshot_;
  bool deleted_ = false;
};

} // namespace corvane
