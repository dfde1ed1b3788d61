#pragma once

#include "model/map_node.h"
#include "model/node_measurer.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace corvane {

struct SheetLayout {
  QHash<QString, QPointF> positions;  // node centres on the canvas
  QSizeF extent;                      // the canvas area that holds them, with the margin
  // Nodes put beside their parents rather than at a stored point. With none, every place comes
  // from the stored positions alone and no size can move a node.
  qsizetype placedBeside = 0;
};

// Lays one sheet out as a mind map around its root: nodes with a stored position keep it, the
// others are placed in columns (or grids) beside their parents, clear of the kept ones. Nodes
// that cannot be reached from the root or a floating node, and those below collapsed nodes, get
// no position. Without a measurer the process-wide default one measures.
SheetLayout layoutSheet(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer* measurer = nullptr);

} // namespace corvane
