#pragma once

#include "model/commands/edit_command.h"
#include "model/map_node.h"
#include "storage/store/maps/removed_branch_rows.h"

#include <optional>

namespace corvane {

class AppDatabase;

// Inserts a new node with its whole row (a link or attributes the caller gave it included).
// Undo removes it with everything that hung on it meanwhile and keeps those rows, so a redo
// brings the whole branch back.
class AddChildNodeCommand : public EditCommand {
 public:
  AddChildNodeCommand(AppDatabase& database, MapNode node) : database_(database), node_(std::move(node)) {}

  QString label() const override { return QStringLiteral("Add child node"); }
  void execute() override;
  void undo() override;
  // The new node's row, when that is all the last run wrote: an undo takes away, and a redo puts
  // back, whatever hung on it too.
  std::optional<QSet<QString>> writtenNodeIds() const override;

  const MapNode& node() const { return node_; }

 private:
  AppDatabase& database_;
  MapNode node_;
  std::optional<RemovedBranchRows> snapshot_;
  bool wroteOnlyTheNode_ = false;
};

} // namespace corvane
