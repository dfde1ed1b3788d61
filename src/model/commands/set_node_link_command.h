/*
 * Plugs a node's link into the shared node field command, copying only the link column between
 * rows.
 */
#pragma once

#include "model/commands/node_field_command.h"

namespace corvane {

struct NodeLinkField {
  using Value = std::optional<QString>;
  static constexpr bool clearsEmbedding = false;
  static QString label() { return QStringLiteral("Set link"); }
  static void column(const schema::NodesCompanion& from, schema::NodesCompanion& to) { to.link = from.link; }
  static MapNodeChanges changes([[maybe_unused]] const MapNode& node, const Value& value) {
    MapNodeChanges changes;
    changes.link = value;
    // The flag tells removal apart from a change set that does not mention the link.
    changes.clearLink = !value.has_value();
    return changes;
  }
};

using SetNodeLinkCommand = BasicNodeFieldCommand<NodeLinkField>;

} // namespace corvane
