#pragma once

#include "editor/screen/node_menu_entry.h"
#include "editor/screen/node_menu_input.h"

#include <QList>

namespace corvane {

// The node's context menu: its twenty-odd entries in their groups, each shown only when it applies to the
// node (no Cut or Copy on the root, no realign on a leaf, ...).
QList<NodeMenuEntry> nodeContextMenuEntries(const NodeMenuInput& input);

// The action bar's "AI actions" popup.
QList<NodeMenuEntry> nodeAiMenuEntries(const NodeMenuInput& input);

// The action bar's "Manual edits" popup: the single-field editors.
QList<NodeMenuEntry> nodeManualEditsEntries(const NodeMenuInput& input);

// Whether the node's note says anything once its markup and surrounding blanks are gone.
bool hasNote(const MapNode& node);

// How a shared branch is titled: the node's trimmed text, or "this node" when it has none.
QString shareBranchTitle(const MapNode& node);

} // namespace corvane
