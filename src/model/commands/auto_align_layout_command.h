#pragma once

#include "model/commands/edit_command.h"
#include "model/commands/node_ids.h"
#include "model/map_node.h"

namespace corvane {

class AppDatabase;
class NodeMeasurer;

// Balances the root's main branches between its sides and lays the whole sheet out afresh,
// forgetting every hand placement; undo restores every position, side and flag.
class AutoAlignLayoutCommand : public EditCommand {
 public:
  AutoAlignLayoutCommand(AppDatabase& database, NodeMeasurer& measurer, QList<MapNode> sheetNodes, QString rootNodeId)
      : database_(database), measurer_(measurer), sheetNodes_(std::move(sheetNodes)), rootNodeId_(std::move(rootNodeId)) {}

  QString label() const override { return QStringLiteral("Auto-align layout"); }
  void execute() override;
  void undo() override { write(sheetNodes_); }
  std::optional<QSet<QString>> writtenNodeIds() const override { return idsOf(sheetNodes_); }

 private:
  void write(const QList<MapNode>& nodes);

  AppDatabase& database_;
  NodeMeasurer& measurer_;
  QList<MapNode> sheetNodes_;
  QString rootNodeId_;
};

} // namespace corvane
