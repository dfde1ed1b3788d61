/*
 * Plugs the detail text into the shared node field command, turning an optional value into model
 * changes and copying its one column between rows.
 */
#pragma once

#include "model/commands/node_field_command.h"

namespace corvane {

struct NodeDetailsField {
  using Value = std::optional<QString>;
  static constexpr bool clearsEmbedding = true;
  static QString label() { return QStringLiteral("Update detail"); }
  static void column(const schema::NodesCompanion& from, schema::NodesCompanion& to) { to.detailHtml = from.detailHtml; }
  static MapNodeChanges changes([[maybe_unused]] const MapNode& node, const Value& value) {
    MapNodeChanges changes;
    changes.detailHtml = value;
    // An empty string still counts as a value; only nullopt raises the flag.
    changes.clearDetail = !value.has_value();
    return changes;
  }
};

using SetNodeDetailsCommand = BasicNodeFieldCommand<NodeDetailsField>;

} // namespace corvane
