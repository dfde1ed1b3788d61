#pragma once

#include "model/commands/resize_context.h"
#include "model/map_document.h"

#include <optional>

namespace corvane {

// What a node action hands its command so that the command can re-measure the node and reflow
// the sheet when the node's box changes size: the shown sheet's nodes, its root and the page's
// measurer. Built afresh for every action from the page's current document.
using NodeEditContext = ResizeContext;

NodeEditContext nodeEditContext(const MapDocument& document, int sheetIndex, NodeMeasurer& measurer);

// The node with `nodeId` in `document`, as it stands now; none when it is gone.
std::optional<MapNode> freshNode(const MapDocument& document, const QString& nodeId);

} // namespace corvane
