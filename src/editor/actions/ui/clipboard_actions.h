#pragma once

#include "model/map_node.h"

namespace corvane {

class NodeActionPage;

// The editor clipboard's actions on one node of the shown sheet. Copy and cut only hold a reference
// to the node's branch (nothing is written; a cut branch is hidden on its sheet until pasted) and
// do nothing on the sheet's root.
void copyNode(NodeActionPage& page, const MapNode& node);
void cutNode(NodeActionPage& page, const MapNode& node);

// Pastes the held branch under `target` as one history entry, when Paste is offered there: a cut
// from the target's own sheet moves (ids kept), anything else is written as a copy with new ids,
// and a cut copy leaves its source map in the same transaction. A branch whose root is gone empties
// the clipboard with a message.
void pasteOntoNode(NodeActionPage& page, const MapNode& target);

} // namespace corvane
