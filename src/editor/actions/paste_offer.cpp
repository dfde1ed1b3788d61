/*
 * Answers from the held reference and the shown sheet alone, and changes nothing.
 */
#include "editor/actions/paste_offer.h"

#include "view/canvas/node_drag.h"

#include <algorithm>

namespace corvane {

bool canPasteOnto(const std::optional<ClipboardContent>& content, bool movePending, const MapNode& target,
                  const QList<MapNode>& sheetNodes, const QString& sheetRootId) {
  if (!content || movePending) return false;
  if (content->mode == ClipboardMode::copy) return true;
  // The sheet's nodes say nothing about a branch cut elsewhere; pasteCopy checks that its root
  // still exists.
  if (content->sourceMapId != target.mapId || content->sourceSheetId != target.sheetId) return true;
  const auto root = std::find_if(sheetNodes.begin(), sheetNodes.end(),
                                 [&](const MapNode& node) { return node.id == content->rootNodeId; });
  if (root == sheetNodes.end()) return false;
  if (root->parentId == target.id) return false;
  // Moving a branch under one of its own nodes would make a parent cycle.
  return !subtreeIds(root->id, sheetNodes, sheetRootId).contains(target.id);
}

} // namespace corvane
