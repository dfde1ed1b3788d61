/*
 * Plugs a node's tags into the shared node field command; the value is the full list, so a tag is
 * removed by passing the list without it.
 */
#pragma once

#include "model/commands/node_field_command.h"

namespace corvane {

struct NodeTagsField {
  using Value = QStringList;
  static constexpr bool clearsEmbedding = false;
  static QString label() { return QStringLiteral("Update tags"); }
  static void column(const schema::NodesCompanion& from, schema::NodesCompanion& to) { to.tagsJson = from.tagsJson; }
  static MapNodeChanges changes([[maybe_unused]] const MapNode& node, const Value& value) {
    MapNodeChanges changes;
    changes.tags = value;
    return changes;
  }
};

using SetNodeTagsCommand = BasicNodeFieldCommand<NodeTagsField>;

} // namespace corvane
