#pragma once

#include "model/map_node.h"

#include <QCoroTask>

namespace corvane {

class NodeActionPage;

// The actions that change the shape of the shown sheet's tree through one node. Each pushes one
// entry onto the history of the node's map, which reloads the map's document once its writes are
// in. The waiting ones end silently when their dialog is cancelled, the page is gone or hidden, or
// the node disappeared meanwhile.

// Asks for the text and inserts a child under `parent` (expanding it when collapsed).
QCoro::Task<> addChildNode(NodeActionPage& page, MapNode parent);
// Asks for confirmation and deletes the node with its whole branch.
QCoro::Task<> deleteNode(NodeActionPage& page, MapNode node);
// Asks for the text and renames; the same text (give or take surrounding spaces) changes nothing.
QCoro::Task<> renameNode(NodeActionPage& page, MapNode node);
void toggleNodeCollapse(NodeActionPage& page, const MapNode& node);
// Lays the node's descendants out afresh and offers "Undo" while the realign is the newest entry.
void realignNodeChildren(NodeActionPage& page, const MapNode& node);
void deselectNode(NodeActionPage& page);

} // namespace corvane
