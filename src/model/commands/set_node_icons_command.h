/*
 * Plugs a node's icons into the shared node field command. The value is the complete list, so
 * adding one icon means passing the old ones along with it; the row copy touches one column.
 */
#pragma once

#include "model/commands/node_field_command.h"

namespace corvane {

struct NodeIconsField {
  using Value = QStringList;
  static constexpr bool clearsEmbedding = false;
  static QString label() { return QStringLiteral("Update icons"); }
  static void column(const schema::NodesCompanion& from, schema::NodesCompanion& to) { to.iconsJson = from.iconsJson; }
  static MapNodeChanges changes([[maybe_unused]] const MapNode& node, const Value& value) {
    MapNodeChanges changes;
    changes.icons = value;
    return changes;
  }
};

using SetNodeIconsCommand = BasicNodeFieldCommand<NodeIconsField>;

} // namespace corvane
