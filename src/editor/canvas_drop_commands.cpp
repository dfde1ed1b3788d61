#include "editor/canvas_drop_commands.h"

#include "model/commands/insertion_context.h"
#include "model/commands/move_nodes_command.h"
#include "model/commands/reparent_nodes_command.h"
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

void CanvasDropCommands::reparentNodes(const QString& targetId, const QStringList& nodeIds, const QList<DroppedPlace>&) {
  const ShownSheet sheet = shownSheet_();
  const auto nodes = byId(sheet.nodes);
  // The dragged nodes still on the sheet, the grabbed node first.
  QList<MapNode> moved;
  for (const auto& id : nodeIds) {
    if (nodes.contains(id)) moved.append(nodes.value(id));
  }
  if (moved.isEmpty() || !nodes.contains(targetId)) return;
  AppDatabase& database = histories_.database();
  const InsertionContext context = prepareInsertion(database, measurer_, sheet.rootNodeId, targetId, sheet.nodes);
  EditCommandPtr reparent =
      std::make_shared<ReparentNodesCommand>(database, targetId, sheet.rootNodeId, context.nodes, moved, &measurer_);
  EditCommandPtr laidOut = context.withLayout(reparent, context.nodesWithMovedUnderTarget(moved.first().id));
  histories_.history(mapId_).push(
      withOldParentRealign(database, measurer_, moved.first(), targetId, laidOut, sheet.rootNodeId, sheet.nodes));
}

void CanvasDropCommands::moveNodes(const QList<DroppedPlace>& places, const QString& grabbedId) {
  const auto nodes = byId(shownSheet_().nodes);
  QList<NodeMove> moves;
  for (const auto& place : places) {
    if (!nodes.contains(place.nodeId)) continue;
    moves.append({nodes.value(place.nodeId), place.newX, place.newY, place.oldX, place.oldY});
  }
  if (moves.isEmpty()) return;
  histories_.history(mapId_).push(std::make_shared<MoveNodesCommand>(histories_.database(), moves, grabbedId));
}

} // namespace corvane
