#pragma once

#include "model/commands/edit_command.h"
#include "model/map_node.h"

namespace corvane {

class AppDatabase;

// The user's edit of a node's attributes. Each step writes only what its own two lists differ
// in: the visible entries when they changed, and the reserved keys whose values differ, so
// reserved values the analysis stored in the row meanwhile survive both the edit and its undo.
class UpdateNodeAttributesCommand : public EditCommand {
 public:
  UpdateNodeAttributesCommand(AppDatabase& database, MapNode node, NodeAttributeList newAttributes)
      : database_(database),
        node_(std::move(node)),
        newAttributes_(std::move(newAttributes)),
        oldAttributes_(node_.attributes) {}

  QString label() const override { return QStringLiteral("Update attributes"); }
  void execute() override { queueWrite(oldAttributes_, newAttributes_); }
  void undo() override { queueWrite(newAttributes_, oldAttributes_); }
  std::optional<QSet<QString>> writtenNodeIds() const override { return QSet<QString>{node_.id}; }

 private:
  void queueWrite(const NodeAttributeList& from, const NodeAttributeList& to);

  AppDatabase& database_;
  MapNode node_;
  NodeAttributeList newAttributes_;
  NodeAttributeList oldAttributes_;
};

} // namespace corvane
