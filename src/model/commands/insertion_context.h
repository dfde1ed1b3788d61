#pragma once

#include "model/commands/command_batch.h"
#include "model/commands/toggle_collapse_command.h"
#include "model/laid_out_sheet.h"
#include "model/map_node.h"

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class AppDatabase;
class NodeMeasurer;

// Prepared before nodes are inserted or moved under a target: the shown sheet's nodes with the
// target expanded, and the expand step when the target was collapsed.
struct InsertionContext {
  AppDatabase* database = nullptr;
  QString targetId;
  QString rootNodeId;
  NodeMeasurer* measurer = nullptr;
  QList<MapNode> nodes;
  std::shared_ptr<ToggleCollapseCommand> expandCommand;
  // The run that laid out the list `nodes` was made from, and the nodes the expand changed in it.
  std::shared_ptr<const LaidOutSheet> laidOut;
  std::vector<int> expanded;

  // One entry named after the command: the expand step (if any), the command, then a realign of
  // the target's children over `nodes` that keeps any hand-placed branch (`realignFrom`: how
  // `realignNodes` was made from a laid-out list).
  std::shared_ptr<CommandBatch> withLayout(EditCommandPtr command, const QList<MapNode>& realignNodes,
                                           std::optional<LaidOutEdit> realignFrom = std::nullopt) const;
  // An added child with its layout, realigned over the context's nodes plus the new node.
  std::shared_ptr<CommandBatch> addChildCommand(AppDatabase& database, const MapNode& node) const;
  // How the context's nodes with `added` nodes after them were made from the laid-out list; none
  // without one.
  std::optional<LaidOutEdit> appendedEdit(qsizetype added) const;
  // The context's nodes with the moved node hung under the target.
  QList<MapNode> nodesWithMovedUnderTarget(const QString& movedId) const;
};

// `laidOut`, when given, is kept only where it laid out `sheetNodes` itself (the same list).
InsertionContext prepareInsertion(AppDatabase& database, NodeMeasurer& measurer, const QString& rootNodeId,
                                  const QString& targetId, const QList<MapNode>& sheetNodes,
                                  std::shared_ptr<const LaidOutSheet> laidOut = nullptr);

// The command followed by a realign of the node's old parent over the nodes outside its branch;
// `laidOut` as for `prepareInsertion`.
std::shared_ptr<CommandBatch> appendParentRealign(EditCommandPtr command, AppDatabase& database, const MapNode& node,
                                                  NodeMeasurer& measurer, const QString& rootNodeId,
                                                  const QList<MapNode>& nodes,
                                                  std::shared_ptr<const LaidOutSheet> laidOut = nullptr);

// The command, with a realign of the moved node's old parent unless old parent and target lie
// on one line of ancestors (a realign of either then covers the other).
EditCommandPtr withOldParentRealign(AppDatabase& database, NodeMeasurer& measurer, const MapNode& movedNode,
                                    const QString& targetId, EditCommandPtr command, const QString& rootNodeId,
                                    const QList<MapNode>& nodes);

// `movedNodes` (the node that changes parent first, then the rest of its branch) hung under the
// target as one entry: the expand step, the re-parent, a realign of the target and, through
// `withOldParentRealign`, of the old parent. Throws InvalidArgumentError for a target inside the
// moved branch.
EditCommandPtr reparentWithLayout(AppDatabase& database, NodeMeasurer& measurer, const QString& rootNodeId,
                                  const QString& targetId, const QList<MapNode>& sheetNodes,
                                  const QList<MapNode>& movedNodes);

} // namespace corvane
