#pragma once

#include "model/node_measurer.h"

#include <QHash>
#include <QList>
#include <QSizeF>

namespace corvane::test {

// A measurer that gives every node the size its test chose: the sizes are filed as reported
// sizes under each node's current signature. Nodes without a chosen size get 100 x 44.
inline NodeMeasurer fixedSizeMeasurer(const QList<MapNode>& nodes, const QString& rootId,
                                      const QHash<QString, QSizeF>& sizes) {
  const NodeMeasurer signer;
  QHash<QString, ReportedNodeSize> reported;
  for (const MapNode& node : nodes)
    reported.insert(node.id, {signer.signature(node, node.id == rootId), sizes.value(node.id, QSizeF(100, 44))});
  return NodeMeasurer({}, {}, reported);
}

} // namespace corvane::test
