/*
 * Answers a drop by looking the dragged ids up in the sheet as it is at that moment and pushing at
 * most one command. Ids no longer on the sheet are skipped, and nothing is pushed when none are
 * left.
 */
#include "editor/canvas_drop_commands.h"

#include "model/commands/insertion_context.h"
#include "model/commands/move_nodes_command.h"
#include "model/commands/undo_histories.h"

namespace corvane {

namespace {

QHash<QString, MapNode> byId(const QList<MapNode>& nodes) {
  QHash<QString, MapNode> index;
  for (const auto& node : nodes) index.insert(node.id, node);
  return index;
}

} // namespace

CanvasDropCommands::CanvasDropCommands(UndoHistories& histories, QString mapId, NodeMeasurer& measurer,
                                       std::function<ShownSheet()> shownSheet)
    : histories_(histories), mapId_(std::move(mapId)), measurer_(measurer), shownSheet_(std::move(shownSheet)) {}

// The dropped places go unused: reparentWithLayout is given only the nodes and their new parent.
void CanvasDropCommands::reparentNodes(const QString& targetId, const QStringList& nodeIds, const QList<DroppedPlace>&) {
  const ShownSheet sheet = shownSheet_();
  const auto nodes = byId(sheet.nodes);
  // The dragged nodes still on the sheet, the grabbed node first.
  QList<MapNode> moved;
  // Walks the ids rather than the sheet, which keeps the order of the drag.
  for (const auto& id : nodeIds) {
    if (nodes.contains(id)) moved.append(nodes.value(id));
  }
  if (moved.isEmpty() || !nodes.contains(targetId)) return;
  histories_.history(mapId_).push(
      reparentWithLayout(histories_.database(), measurer_, sheet.rootNodeId, targetId, sheet.nodes, moved));
}

void CanvasDropCommands::moveNodes(const QList<DroppedPlace>& places, const QString& grabbedId) {
  const auto nodes = byId(shownSheet_().nodes);
  QList<NodeMove> moves;
  for (const auto& place : places) {
    if (!nodes.contains(place.nodeId)) continue;
    // New coordinates come before old ones: a drag from (10, 20) to (40, 20) is stored as 40, 20,
    // 10, 20. Both pairs come from the drop, not from the node.
    moves.append({nodes.value(place.nodeId), place.newX, place.newY, place.oldX, place.oldY});
  }
  if (moves.isEmpty()) return;
  histories_.history(mapId_).push(std::make_shared<MoveNodesCommand>(histories_.database(), moves, grabbedId));
}

} // namespace corvane
