#pragma once

#include "model/map_node.h"

#include <QColor>
#include <QHash>
#include <QStringList>

namespace corvane {

// The colours "Colour branches" puts into a map's edge-colour list, in order.
const QStringList& branchPalette();

// Node id to the colour of the main branch it belongs to: the root's children, in the order of `sheetNodes`, take the
// valid colour texts of `edgeColours` in turn, cycling, and pass theirs on to their whole subtree. Nodes without a
// parent and floating nodes hang under nothing; the root itself has no colour. Without one valid colour the result is
// empty.
QHash<QString, QColor> branchColours(const QList<MapNode>& sheetNodes, const QStringList& edgeColours,
                                     const QString& rootId);

} // namespace corvane
