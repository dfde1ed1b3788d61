/*
 * Carries out copy, cut and paste for a node of the shown sheet. Copy and cut only put a reference
 * on the editor clipboard; the branch is looked up when it is pasted. Paste then either reparents
 * the existing nodes or writes new ones, and pushes the result as one step on the target map's
 * history.
 */
#include "editor/actions/ui/clipboard_actions.h"

#include "editor/actions/editor_clipboard.h"
#include "editor/actions/paste_offer.h"
#include "editor/actions/pasted_branch.h"
#include "editor/actions/ui/node_action_page.h"
#include "model/commands/insertion_context.h"
#include "model/commands/paste_nodes_command.h"
#include "model/commands/undo_histories.h"
#include "storage/store/maps/map_document_provider.h"
#include "view/canvas/node_drag.h"

#include <algorithm>

namespace corvane {

namespace {

NodeEditContext shownSheet(NodeActionPage& page) {
  return page.editContext();
}

void hold(NodeActionPage& page, const MapNode& node, ClipboardMode mode) {
  // The sheet's root can be neither copied nor cut.
  if (node.id == shownSheet(page).rootNodeId) return;
  page.clipboard().hold({mode, node.mapId, node.sheetId, node.id, node.text});
  // A cut branch is hidden on its sheet, so the selection must not stay on it.
  if (mode == ClipboardMode::cut) page.setSelectedNodeId(std::nullopt);
}

// The branch's nodes of the shown sheet, its root first, the rest in the sheet's order.
QList<MapNode> branchRootFirst(const QString& rootId, const QList<MapNode>& nodes, const QString& sheetRootId) {
  const QSet<QString> ids = subtreeIds(rootId, nodes, sheetRootId);
  QList<MapNode> branch;
  for (const MapNode& node : nodes)
    if (node.id == rootId)
      branch.prepend(node);
    else if (ids.contains(node.id))
      branch.append(node);
  return branch;
}

// Moves the nodes within the sheet, keeping their ids, so links to them stay valid. The clipboard
// is not cleared here; the pending mark set at the end makes canPasteOnto refuse a second paste
// meanwhile.
void pasteAsMove(NodeActionPage& page, const ClipboardContent& held, const MapNode& target) {
  const NodeEditContext sheet = shownSheet(page);
  const QList<MapNode> moved = branchRootFirst(held.rootNodeId, sheet.sheetNodes, sheet.rootNodeId);
  page.histories()
      .history(target.mapId)
      .push(reparentWithLayout(page.histories().database(), page.measurer(), sheet.rootNodeId, target.id,
                               sheet.sheetNodes, moved));
  page.markPasteMovePending();
}

// The map the branch was copied or cut from; without nodes when it cannot be read.
MapDocument sourceDocument(NodeActionPage& page, const QString& sourceMapId) {
  // The open map is taken from the page itself and needs no read that could fail.
  if (sourceMapId == page.document().id) return page.document();
  try {
    return page.histories().documents().document(sourceMapId);
  } catch (...) {
    // The provider has logged it; to the user the branch is simply gone.
    return {};
  }
}

QString rootOfSheet(const MapDocument& document, const QString& sheetId) {
  for (const MapSheet& sheet : document.sheets)
    if (sheet.id == sheetId) return sheet.rootNodeId;
  return {};
}

// Writes the branch as new nodes. A cut from another sheet or map also comes this way, and its
// originals go into the same command as the nodes to remove.
void pasteCopy(NodeActionPage& page, const ClipboardContent& held, const MapNode& target) {
  const MapDocument sourceMap = sourceDocument(page, held.sourceMapId);
  const QList<MapNode>& source = sourceMap.nodes;
  const QString sourceRootId = rootOfSheet(sourceMap, held.sourceSheetId);
  const bool rootThere =
      std::any_of(source.begin(), source.end(), [&](const MapNode& node) { return node.id == held.rootNodeId; });
  // Also reached when the source map could not be read, since its document then has no nodes. The
  // reference is dropped so that Paste is no longer offered for it.
  if (!rootThere) {
    page.clipboard().clearHeldValue();
    page.showMessage(QStringLiteral("That node no longer exists, so there is nothing to paste"));
    return;
  }
  const bool cut = held.mode == ClipboardMode::cut;
  PastedBranch branch = reidentifyPastedBranch(target.mapId, target.id, held.rootNodeId, target.sheetId, source, sourceRootId);
  const NodeEditContext sheet = shownSheet(page);
  AppDatabase& database = page.histories().database();
  const InsertionContext context =
      prepareInsertion(database, page.measurer(), sheet.rootNodeId, target.id, sheet.sheetNodes);
  // The layout needs the new nodes along with the sheet's own, so this list is built before
  // branch.nodes is moved into the command's input.
  QList<MapNode> realignNodes = context.nodes + branch.nodes;
  // The command's step runs in one transaction that also covers the source map's rows, and the
  // history reads every cached document again after a step that wrote more than node rows, so the
  // source map reloads without a callback of its own.
  PasteNodesCommand::Input input;
  input.pastedNodes = std::move(branch.nodes);
  input.sheetNodes = context.nodes;
  input.rootNodeId = sheet.rootNodeId;
  input.measurer = &page.measurer();
  if (cut) {
    // These are the source ids, collected from the source map with its own sheet root, not the
    // shown sheet's.
    const QSet<QString> cutIds = subtreeIds(held.rootNodeId, source, sourceRootId);
    for (const MapNode& node : source)
      if (cutIds.contains(node.id)) input.cutSources.append(node);
    input.newIdOfCut = std::move(branch.newIdOf);
  }
  auto paste = std::make_shared<PasteNodesCommand>(database, std::move(input));
  // The paste and the layout that makes room for it are pushed together, so one undo takes back
  // both.
  page.histories().history(target.mapId).push(context.withLayout(paste, realignNodes));
  // A cut can be pasted once, as its source nodes are gone afterwards; a copy stays held and can
  // be pasted again.
  if (cut) page.clipboard().clearHeldValue();
}

} // namespace

void copyNode(NodeActionPage& page, const MapNode& node) { hold(page, node, ClipboardMode::copy); }

void cutNode(NodeActionPage& page, const MapNode& node) { hold(page, node, ClipboardMode::cut); }

void pasteOntoNode(NodeActionPage& page, const MapNode& target) {
  // Taken as a copy, because pasteCopy may clear the clipboard while it still holds a reference to
  // this content.
  const std::optional<ClipboardContent> held = page.clipboard().heldValue();
  if (!canPasteOnto(held, page.pasteMovePending(), target, shownSheet(page).sheetNodes, shownSheet(page).rootNodeId)) return;
  // Only a cut within one sheet is a move. A cut from another sheet of the same map has the same
  // map id but goes to pasteCopy.
  if (held->mode == ClipboardMode::cut && held->sourceMapId == target.mapId && held->sourceSheetId == target.sheetId)
    pasteAsMove(page, *held, target);
  else
    pasteCopy(page, *held, target);
}

} // namespace corvane
