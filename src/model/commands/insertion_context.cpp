/*
 * Builds the history entries for inserting or moving nodes, each edit batched with the layout
 * steps that follow from it. A context is prepared first and holds the sheet with its target
 * unfolded; its methods then place a command between the expand step and a realign of the target.
 * A move goes on to the old parent's check, which may wrap that batch in another. The node lists
 * describe the sheet as it will stand after the edit, since no step is executed while a batch is
 * built.
 */
#include "model/commands/insertion_context.h"

#include "model/commands/add_child_node_command.h"
#include "model/commands/realign_children_command.h"
#include "model/commands/reparent_nodes_command.h"
#include "model/sheet_tree.h"
#include "model/subtree_ids.h"

#include <QSet>

namespace corvane {

namespace {

std::optional<QString> parentOf(const QList<MapNode>& nodes, const QString& id) {
  for (const MapNode& node : nodes)
    if (node.id == id) return node.parentId;
  return std::nullopt;
}

// The laid-out sheet when it laid out `nodes` itself: the same list, not an equal one.
std::shared_ptr<const LaidOutSheet> laidOutList(const QList<MapNode>& nodes,
                                                std::shared_ptr<const LaidOutSheet> laidOut) {
  // Copies of a QList share storage until one is written, so a list changed since the layout no
  // longer matches. Empty lists are refused because two unrelated ones can compare as shared.
  return laidOut && !nodes.isEmpty() && nodes.isSharedWith(laidOut->nodes) ? std::move(laidOut) : nullptr;
}

} // namespace

InsertionContext prepareInsertion(AppDatabase& database, NodeMeasurer& measurer, const QString& rootNodeId,
                                  const QString& targetId, const QList<MapNode>& sheetNodes,
                                  std::shared_ptr<const LaidOutSheet> laidOut) {
  // `laidOutList` gets `sheetNodes`, not the context's copy, which the loop below may detach.
  InsertionContext context{&database, targetId, rootNodeId, &measurer, sheetNodes, nullptr,
                           laidOutList(sheetNodes, std::move(laidOut)), {}};
  // Read without detaching: the list is the canvas's sheet, shared, and only a folded target is written.
  for (qsizetype i = 0; i < context.nodes.size(); ++i) {
    const MapNode& node = context.nodes.at(i);
    if (node.id != targetId || !node.collapsed) continue;
    context.expandCommand = std::make_shared<ToggleCollapseCommand>(database, node);
    // Indexing a non-const list detaches it, so `sheetNodes` still shows the target folded. The
    // command above was made from the folded node, before this write. For a folded target at index
    // 3, `expanded` becomes {3}.
    context.nodes[i].collapsed = false;
    context.expanded.push_back(int(i));
  }
  return context;
}

std::shared_ptr<CommandBatch> InsertionContext::withLayout(EditCommandPtr command, const QList<MapNode>& realignNodes,
                                                           std::optional<LaidOutEdit> realignFrom) const {
  QList<EditCommandPtr> steps;
  if (expandCommand) steps.append(expandCommand);
  // Taken before the move below leaves `command` null.
  const QString label = command->label();
  steps.append(std::move(command));
  // Last, so that it runs once the target is expanded and the command has written its rows; undo
  // takes it back first.
  steps.append(std::make_shared<RealignChildrenCommand>(*database, *measurer, targetId, realignNodes, rootNodeId,
                                                        false, RealignMode::keepWholeBranchIfAny,
                                                        std::move(realignFrom)));
  return std::make_shared<CommandBatch>(label, steps);
}

std::shared_ptr<CommandBatch> InsertionContext::addChildCommand(AppDatabase& database, const MapNode& node) const {
  QList<MapNode> withNew = nodes;
  withNew.append(node);
  // The 1 matches the single node appended above; the new node must stand at the end of the list.
  return withLayout(std::make_shared<AddChildNodeCommand>(database, node), withNew, appendedEdit(1));
}

std::optional<LaidOutEdit> InsertionContext::appendedEdit(qsizetype added) const {
  if (!laidOut) return std::nullopt;
  return appendedTo(laidOut, expanded, added);
}

QList<MapNode> InsertionContext::nodesWithMovedUnderTarget(const QString& movedId) const {
  QList<MapNode> moved = nodes;
  // Just the moved node gets a new parent id: its descendants follow through their own links. An
  // unknown id leaves the list as it was.
  for (MapNode& node : moved)
    if (node.id == movedId) node.parentId = targetId;
  return moved;
}

std::shared_ptr<CommandBatch> appendParentRealign(EditCommandPtr command, AppDatabase& database, const MapNode& node,
                                                  NodeMeasurer& measurer, const QString& rootNodeId,
                                                  const QList<MapNode>& nodes,
                                                  std::shared_ptr<const LaidOutSheet> laidOut) {
  const QSet<QString> branch = subtreeIds(node.id, nodes, rootNodeId);
  QList<MapNode> outside;
  std::vector<qsizetype> inBranch;
  // Splits the sheet by position: for nodes [r, a, b, c] and a branch of a and b, `outside` is [r,
  // c] and `inBranch` is {1, 2}, indexes into `nodes` in rising order.
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const MapNode& other = nodes[i];
    if (branch.contains(other.id))
      inBranch.push_back(i);
    else
      outside.append(other);
  }
  std::optional<LaidOutEdit> from;
  if (std::shared_ptr<const LaidOutSheet> sheet = laidOutList(nodes, std::move(laidOut)))
    from = withRemoved(std::move(sheet), std::move(inBranch));
  const QString label = command->label();
  QList<EditCommandPtr> steps{std::move(command)};
  steps.append(std::make_shared<RealignChildrenCommand>(database, measurer, node.parentId.value_or(QString()), outside,
                                                        rootNodeId, false, RealignMode::keepWholeBranchIfAny,
                                                        std::move(from)));
  return std::make_shared<CommandBatch>(label, steps);
}

EditCommandPtr withOldParentRealign(AppDatabase& database, NodeMeasurer& measurer, const MapNode& movedNode,
                                    const QString& targetId, EditCommandPtr command, const QString& rootNodeId,
                                    const QList<MapNode>& nodes) {
  if (!movedNode.parentId || *movedNode.parentId == targetId) return command;
  const QString oldParent = *movedNode.parentId;
  // The walks up stop at the sheet's root, whatever parent id it stores.
  const SheetTree tree(nodes, rootNodeId);
  const auto within = [&](const std::optional<QString>& id, const QString& ancestorId) {
    return id && tree.isWithin(*id, ancestorId);
  };
  // Tests start at the parent, as equal ids were handled above. Moving a node from A to A's
  // grandchild T ends here; moving it from T up to A ends at the next line. An id missing from
  // `nodes` counts as not within.
  if (within(parentOf(nodes, targetId), oldParent)) return command;
  if (within(parentOf(nodes, oldParent), targetId)) return command;
  return appendParentRealign(std::move(command), database, movedNode, measurer, rootNodeId, nodes);
}

EditCommandPtr reparentWithLayout(AppDatabase& database, NodeMeasurer& measurer, const QString& rootNodeId,
                                  const QString& targetId, const QList<MapNode>& sheetNodes,
                                  const QList<MapNode>& movedNodes) {
  const InsertionContext context = prepareInsertion(database, measurer, rootNodeId, targetId, sheetNodes);
  EditCommandPtr reparent =
      std::make_shared<ReparentNodesCommand>(database, targetId, rootNodeId, context.nodes, movedNodes, &measurer);
  // `movedNodes` must not be empty, as its first entry is read here and below.
  EditCommandPtr laidOut = context.withLayout(reparent, context.nodesWithMovedUnderTarget(movedNodes.first().id));
  // If the old parent is realigned too, `laidOut` becomes the first step of an outer batch, so
  // undo reverts that realign before the move.
  return withOldParentRealign(database, measurer, movedNodes.first(), targetId, laidOut, rootNodeId, sheetNodes);
}

} // namespace corvane
