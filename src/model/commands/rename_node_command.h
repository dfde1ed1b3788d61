/*
 * Plugs the node text into the shared node field command: one function turns a new text into model
 * changes, the other copies just the text column between row companions.
 */
#pragma once

#include "model/commands/node_field_command.h"

namespace corvane {

struct NodeTextField {
  using Value = QString;
  static constexpr bool clearsEmbedding = true;
  static QString label() { return QStringLiteral("Rename node"); }
  static void column(const schema::NodesCompanion& from, schema::NodesCompanion& to) { to.nodeText = from.nodeText; }
  static MapNodeChanges changes([[maybe_unused]] const MapNode& node, const Value& value) {
    MapNodeChanges changes;
    changes.text = value;
    return changes;
  }
};

using RenameNodeCommand = BasicNodeFieldCommand<NodeTextField>;

} // namespace corvane
