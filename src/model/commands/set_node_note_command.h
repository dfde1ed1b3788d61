/*
 * Plugs a node's note into the shared node field command; the row copy carries the note column and
 * leaves the others alone.
 */
#pragma once

#include "model/commands/node_field_command.h"

namespace corvane {

struct NodeNoteField {
  using Value = std::optional<QString>;
  static constexpr bool clearsEmbedding = true;
  static QString label() { return QStringLiteral("Update note"); }
  static void column(const schema::NodesCompanion& from, schema::NodesCompanion& to) { to.noteHtml = from.noteHtml; }
  static MapNodeChanges changes([[maybe_unused]] const MapNode& node, const Value& value) {
    MapNodeChanges changes;
    changes.noteHtml = value;
    // Nullopt asks for removal, while an empty note is passed on as a value.
    changes.clearNote = !value.has_value();
    return changes;
  }
};

using SetNodeNoteCommand = BasicNodeFieldCommand<NodeNoteField>;

} // namespace corvane
