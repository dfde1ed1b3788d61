/*
 * Collects what the properties panel lists for a node into one value, with unset optional texts
 * becoming empty strings, and decides whether anything is there to show.
 */
#include "editor/editors/node_properties_content.h"

#include "model/reserved_attributes.h"
#include "view/canvas/analysis_marks.h"

namespace corvane {

NodePropertiesContent NodePropertiesContent::of(const MapNode& node, qsizetype contributions) {
  NodePropertiesContent content;
  content.link = node.link.value_or(QString());
  content.evidence = evidenceOf(node);
  content.tags = node.tags;
  content.attributes = visibleAttributes(node);
  content.detailsHtml = node.detailHtml.value_or(QString());
  content.noteHtml = node.noteHtml.value_or(QString());
  content.contributions = contributions;
  return content;
}

// Only details and note are trimmed, and their markup is not parsed: "<p></p>" counts as content,
// and so does a link made of spaces.
bool NodePropertiesContent::isEmpty() const {
  return link.isEmpty() && evidence.isEmpty() && tags.isEmpty() && attributes.isEmpty() &&
         detailsHtml.trimmed().isEmpty() && noteHtml.trimmed().isEmpty() && contributions == 0;
}

QString nodePropertiesTitle(const MapNode& node) { return node.text.isEmpty() ? QStringLiteral("(node)") : node.text; }

} // namespace corvane
