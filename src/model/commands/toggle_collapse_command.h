#pragma once

#include "model/commands/edit_command.h"
#include "model/map_node.h"

namespace corvane {

class AppDatabase;

// Collapses an expanded node or expands a collapsed one; the label follows the node as held.
class ToggleCollapseCommand : public EditCommand {
 public:
  ToggleCollapseCommand(AppDatabase& database, MapNode node) : database_(database), node_(std::move(node)) {}

  QString label() const override;
  void execute() override { write(!node_.collapsed); }
  void undo() override { write(node_.collapsed); }
  std::optional<QSet<QString>> writtenNodeIds() const override { return QSet<QString>{node_.id}; }

 private:
  void write(bool collapsed);

  AppDatabase& database_;
  MapNode node_;
};

} // namespace corvane
