#pragma once

#include "model/map_node.h"

#include <QString>

namespace corvane {

// What the properties panel has to show of a node: link, evidence, tags, the visible
// attributes, details, note and the number of AI contribution rows.
struct NodePropertiesContent {
  QString link;
  QStringList evidence;
  QStringList tags;
  NodeAttributeList attributes;
  QString detailsHtml;
  QString noteHtml;
  qsizetype contributions = 0;

  static NodePropertiesContent of(const MapNode& node, qsizetype contributions);
  // Nothing to list; the panel then shows its compact form unless asked for the contributions.
  bool isEmpty() const;
};

// The panel's title: the node's text, or "(node)" when it has none.
QString nodePropertiesTitle(const MapNode& node);

} // namespace corvane
