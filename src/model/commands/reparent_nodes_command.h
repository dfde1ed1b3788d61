#pragma once

#include "model/commands/edit_command.h"
#include "model/commands/node_ids.h"
#include "model/map_node.h"
#include "storage/store/app_database.h"

#include <optional>

namespace corvane {

class NodeMeasurer;

// Gives a node a new parent and lays the moved subtree out under it.
class ReparentNodesCommand : public EditCommand {
 public:
  // `movedNodes`: the node that changes parent first, then the rest of its subtree. Throws
  // InvalidArgumentError when the new parent is one of the moved nodes or hangs below the moved
  // node: the tree would close into a cycle. Without a measurer the default one measures.
  ReparentNodesCommand(AppDatabase& database, QString newParentId, QString rootNodeId, QList<MapNode> sheetNodes,
                       QList<MapNode> movedNodes, NodeMeasurer* measurer = nullptr);

  QString label() const override { return QStringLiteral("Reparent node"); }
  void execute() override;
  void undo() override;
  std::optional<QSet<QString>> writtenNodeIds() const override { return idsOf(movedNodes_); }

 private:
  AppDatabase& database_;
  QString newParentId_;
  QString rootNodeId_;
  QList<MapNode> sheetNodes_;
  QList<MapNode> movedNodes_;
  NodeMeasurer* measurer_;
  std::optional<QString> oldParentId_;
};

} // namespace corvane
