#pragma once

#include "editor/actions/editor_clipboard.h"
#include "model/map_node.h"

#include <QList>

#include <optional>

namespace corvane {

// Whether Paste is offered on `target` of the shown sheet (`sheetNodes`, rooted at `sheetRootId`). Never while the clipboard
// is empty or a paste-as-move waits for its reloaded map (`movePending`): the branch would move
// twice from a stale document. A cut from the target's own sheet is refused when its root is gone,
// when the target already is its parent, and when the target lies in the branch.
bool canPasteOnto(const std::optional<ClipboardContent>& content, bool movePending, const MapNode& target,
                  const QList<MapNode>& sheetNodes, const QString& sheetRootId);

} // namespace corvane
