/*
 * Adds, deletes, renames, collapses and realigns nodes, each as one entry in the undo history of
 * the page's document. The actions that ask first share an order: open the dialog, stop when it
 * was cancelled or the page is no longer shown, find the node again by its id, then build the
 * command from the page as it is now. Collapse and realign ask nothing and push at once. Realign
 * also keeps hold of its command, so that the Undo it offers can tell whether that command is
 * still the newest.
 */
#include "editor/actions/ui/structural_node_actions.h"

#include "app/log/log.h"
#include "editor/actions/new_child_node.h"
#include "editor/actions/ui/delete_node_confirmation.h"
#include "editor/actions/ui/node_action_page.h"
#include "editor/editors/ui/node_edit_dialogs.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/insertion_context.h"
#include "model/commands/realign_children_command.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/toggle_collapse_command.h"
#include "model/commands/undo_histories.h"
#include "model/unpositioned_placement.h"

#include <algorithm>

namespace corvane {

namespace {

NodeEditContext shownSheet(NodeActionPage& page) {
  return page.editContext();
}

UndoHistory& historyOf(NodeActionPage& page) { return page.histories().history(page.document().id); }

// The new node placed among the context's nodes, or as it is when the layout gives it no place;
// laid out again from the shown sheet's run where it serves.
MapNode placedAmong(const MapNode& node, const InsertionContext& context) {
  if (node.hasPosition()) return node;
  QList<MapNode> nodes = context.nodes;
  // The new node goes to the end of the list, in step with appendedEdit(1), which stands for one
  // appended node.
  nodes.append(node);
  const std::optional<LaidOutEdit> from = context.appendedEdit(1);
  const std::optional<EarlierLayout> earlier =
      from ? from->earlierFor(nodes.size(), context.rootNodeId, *context.measurer) : std::nullopt;
  // run points into earlier, so earlier has to stay alive through the loop. It is null when there
  // is no earlier layout to start from.
  const EarlierLayout* run = earlier ? &*earlier : nullptr;
  // The layout runs over all the nodes, but only the new node's result is taken; places it gives
  // to others are not used here.
  for (const MapNode& placed : placeUnpositionedNodes(nodes, context.rootNodeId, *context.measurer, run))
    if (placed.id == node.id) return placed;
  return node;
}

} // namespace

QCoro::Task<> addChildNode(NodeActionPage& page, MapNode parent) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = guard;
  QCoro::Task<std::optional<QString>> editing = editNodeText(over, QString());
  const std::optional<QString> text = co_await editing;
  // Only a cancelled dialog or a page no longer shown stops here; an empty text is not turned
  // away, unlike in renameNode.
  if (!text || !pageShown(guard)) co_return;
  const std::optional<MapNode> fresh = freshNode(page.document(), parent.id);
  if (!fresh) co_return;
  // Read after the wait, so siblings added while the dialog was open count in the placement.
  const NodeEditContext sheet = shownSheet(page);
  AppDatabase& database = page.histories().database();
  const InsertionContext context =
      prepareInsertion(database, page.measurer(), sheet.rootNodeId, fresh->id, sheet.sheetNodes, sheet.laidOut);
  // The child must have its place before the command is made, since the command is given this
  // copy.
  const MapNode child = placedAmong(newChildNode(*fresh, *text), context);
  historyOf(page).push(context.addChildCommand(database, child));
}

QCoro::Task<> deleteNode(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = guard;
  QCoro::Task<bool> confirming = confirmNodeDeletion(over, node.text);
  const bool confirmed = co_await confirming;
  if (!confirmed || !pageShown(guard)) co_return;
  const std::optional<MapNode> fresh = freshNode(page.document(), node.id);
  if (!fresh) co_return;
  AppDatabase& database = page.histories().database();
  // Starts as a plain delete. For a node with a parent, the command is replaced by one that also
  // realigns that parent's children, and the single push below makes both one undo step.
  EditCommandPtr command = std::make_shared<DeleteNodeCommand>(database, *fresh);
  // A node without a parent (a sheet's root, a floating node) goes alone with its whole tree.
  if (fresh->parentId) {
    const NodeEditContext sheet = shownSheet(page);
    command = appendParentRealign(command, database, *fresh, page.measurer(), sheet.rootNodeId, sheet.sheetNodes,
                                  sheet.laidOut);
  }
  historyOf(page).push(command);
  // The deleted node must not stay selected, so the selection is cleared right after the push.
  page.setSelectedNodeId(std::nullopt);
}

QCoro::Task<> renameNode(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = guard;
  QCoro::Task<std::optional<QString>> editing = editNodeText(over, node.text);
  const std::optional<QString> entered = co_await editing;
  if (!entered || !pageShown(guard)) co_return;
  const QString text = entered->trimmed();
  // Compared with the text the editor opened with, not the fresh node's. For a node named "Plan",
  // entering " Plan " or only spaces records nothing.
  if (text.isEmpty() || text == node.text) co_return;
  const std::optional<MapNode> fresh = freshNode(page.document(), node.id);
  if (!fresh) co_return;
  historyOf(page).push(
      std::make_shared<RenameNodeCommand>(page.histories().database(), *fresh, text, shownSheet(page)));
}

void toggleNodeCollapse(NodeActionPage& page, const MapNode& node) {
  // Nothing was awaited, so the page needs no guard; the lookup is still needed because the
  // caller's copy may be older than the document.
  const std::optional<MapNode> fresh = freshNode(page.document(), node.id);
  if (!fresh) return;
  historyOf(page).push(std::make_shared<ToggleCollapseCommand>(page.histories().database(), *fresh));
}

void realignNodeChildren(NodeActionPage& page, const MapNode& node) {
  const NodeEditContext sheet = shownSheet(page);
  // Counted for the log only. A node without a parent never matches, because an empty optional
  // equals no string.
  const auto directChildren = std::count_if(sheet.sheetNodes.begin(), sheet.sheetNodes.end(),
                                            [&](const MapNode& other) { return other.parentId == node.id; });
  Log::debug(
      QStringLiteral("[realign] menu action"),
      {IdLogField(QStringLiteral("node"), node.id), CountLogField(QStringLiteral("directChildren"), directChildren)});
  auto realign = std::make_shared<RealignChildrenCommand>(page.histories().database(), page.measurer(), node.id,
                                                          sheet.sheetNodes, sheet.rootNodeId);
  historyOf(page).push(realign);
  // Undoes only its own entry: after any later edit the newest entry is another command.
  QPointer<UndoHistories> histories = &page.histories();
  page.showActionMessage(QStringLiteral("Branch realigned"), QStringLiteral("Undo"),
                         [histories, mapId = page.document().id, realign] {
                           if (!histories) return;
                           UndoHistory& history = histories->history(mapId);
                           // canUndo comes first because last() needs a list that is not empty.
                           // The comparison is by pointer, so a second realign of the same branch
                           // is not mistaken for this one.
                           if (history.canUndo() && history.undoList().last() == realign) history.undo();
                         });
}

void deselectNode(NodeActionPage& page) { page.setSelectedNodeId(std::nullopt); }

} // namespace corvane
