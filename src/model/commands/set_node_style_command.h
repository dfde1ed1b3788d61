/*
 * Plugs a node's style into the shared node field command. The style is handed over as one whole
 * value and stored in one column, so a caller changing one aspect must supply the rest too.
 */
#pragma once

#include "model/commands/node_field_command.h"

namespace corvane {

struct NodeStyleField {
  using Value = NodeStyle;
  static constexpr bool clearsEmbedding = false;
  static QString label() { return QStringLiteral("Restyle node"); }
  static void column(const schema::NodesCompanion& from, schema::NodesCompanion& to) { to.styleJson = from.styleJson; }
  static MapNodeChanges changes([[maybe_unused]] const MapNode& node, const Value& value) {
    MapNodeChanges changes;
    changes.style = value;
    return changes;
  }
};

using SetNodeStyleCommand = BasicNodeFieldCommand<NodeStyleField>;

} // namespace corvane
