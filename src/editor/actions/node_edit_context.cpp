/*
 * Looks up, in a given document, what a node action needs; neither function changes the document.
 */
#include "editor/actions/node_edit_context.h"

namespace corvane {

NodeEditContext nodeEditContext(const MapDocument& document, int sheetIndex, NodeMeasurer& measurer) {
  NodeEditContext context;
  context.measurer = &measurer;
  // An index outside the sheets, such as -1, gives a context that has its measurer but no nodes
  // filled in.
  if (sheetIndex < 0 || sheetIndex >= document.sheets.size()) return context;
  const MapSheet& sheet = document.sheets.at(sheetIndex);
  context.sheetNodes = document.nodesOnSheet(sheet.id);
  context.rootNodeId = sheet.rootNodeId;
  return context;
}

std::optional<MapNode> freshNode(const MapDocument& document, const QString& nodeId) {
  for (const auto& node : document.nodes) {
    if (node.id == nodeId) return node;
  }
  return std::nullopt;
}

} // namespace corvane
