#pragma once

#include "model/commands/edit_command.h"
#include "model/map_node.h"

#include <optional>

namespace corvane {

class AppDatabase;

// One node of a drag: where it was stored and where it was dropped (relative to the root).
struct NodeMove {
  MapNode node;
  double newX = 0;
  double newY = 0;
  std::optional<double> oldX;
  std::optional<double> oldY;
};

// Stores the positions at which dragged nodes were dropped; the grabbed node becomes hand-placed.
class MoveNodesCommand : public EditCommand {
 public:
  MoveNodesCommand(AppDatabase& database, QList<NodeMove> moves, QString grabbedNodeId)
      : database_(database), moves_(std::move(moves)), grabbedNodeId_(std::move(grabbedNodeId)) {}

  QString label() const override { return QStringLiteral("Move node"); }
  void execute() override { write(true); }
  void undo() override { write(false); }
  std::optional<QSet<QString>> writtenNodeIds() const override;

 private:
  void write(bool toNew);

  AppDatabase& database_;
  QList<NodeMove> moves_;
  QString grabbedNodeId_;
};

} // namespace corvane
