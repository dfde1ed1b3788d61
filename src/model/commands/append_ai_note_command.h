#pragma once

#include "model/commands/node_field_command.h"
#include "model/html_subset_text.h"

namespace corvane {

struct AiNoteAppendField {
  using Value = QString;
  static constexpr bool clearsEmbedding = true;
  static QString label() { return QStringLiteral("Append AI note"); }
  static void column(const schema::NodesCompanion& from, schema::NodesCompanion& to) { to.noteHtml = from.noteHtml; }
  static MapNodeChanges changes([[maybe_unused]] const MapNode& node, const Value& value) {
    MapNodeChanges changes;
    // The paragraph goes after the note as the command saw it, not as stored now.
    changes.noteHtml = appendHtmlParagraph(node.noteHtml, value);
    return changes;
  }
};

using AppendAiNoteCommand = BasicNodeFieldCommand<AiNoteAppendField>;

} // namespace corvane
