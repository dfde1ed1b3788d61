/*
 * Gives BasicNodeFieldCommand what it needs to append an AI paragraph to a node's detail: the
 * column and the change.
 */
#pragma once

#include "model/commands/node_field_command.h"
#include "model/html_subset_text.h"

namespace corvane {

struct AiDetailAppendField {
  using Value = QString;
  static constexpr bool clearsEmbedding = true;
  static QString label() { return QStringLiteral("Append AI detail"); }
  static void column(const schema::NodesCompanion& from, schema::NodesCompanion& to) { to.detailHtml = from.detailHtml; }
  static MapNodeChanges changes([[maybe_unused]] const MapNode& node, const Value& value) {
    MapNodeChanges changes;
    // Builds on the detail of the node passed in, not on a fresh read of the stored row.
    changes.detailHtml = appendHtmlParagraph(node.detailHtml, value);
    return changes;
  }
};

using AppendAiDetailCommand = BasicNodeFieldCommand<AiDetailAppendField>;

} // namespace corvane
