#pragma once

#include "model/map_node.h"
#include "model/node_measurer.h"
#include "model/sheet_tree.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <limits>
#include <optional>
#include <vector>

namespace corvane {

class SheetTree;

struct SheetLayout {
  QHash<QString, QPointF> positions;  // node centres on the canvas
  QSizeF extent;                      // the canvas area that holds them, with the margin
  // Nodes put beside their parents rather than at a stored point. With none, every place comes
  // from the stored positions alone and no size can move a node.
  qsizetype placedBeside = 0;
};

// Where the layout puts a node that keeps its stored point, before the sheet is shifted into its
// margin: the root at the sheet's centre, any other node at its stored position from there; none
// for a node without one.
std::optional<QPointF> storedCentre(const MapNode& node, bool isRoot);

// The last step of every layout: the centres are shifted so that the top-left-most one stands at
// the margin, and the extent is what then holds them all.
class MarginFit {
 public:
  static MarginFit over(const std::vector<std::optional<QPointF>>& centres);
  void include(QPointF centre);
  QPointF shift() const;
  // The extent that holds shifted centres reaching right to `maxX` and down to `maxY` (from 0).
  static QSizeF extentOf(double maxX, double maxY);

 private:
  double minX_ = std::numeric_limits<double>::infinity();
  double minY_ = std::numeric_limits<double>::infinity();
};

// How a layout reads the list besides the nodes themselves, so that a caller laying out a few
// nodes afresh need not copy the whole sheet to change them.
struct LayoutReading {
  // By index, nodes read as unplaced whatever point they store; none: as stored.
  const std::vector<bool>* unplaced = nullptr;
  // Each node's children, and the floating nodes, in the order of their stored vertical points
  // (those without one last, equal ones in list order) rather than in list order: the layout of
  // the list sorted so, when no two nodes share an id.
  bool topToBottom = false;
  // The result holds the places of the root and of the nodes read as unplaced only, or with
  // `unplaced` given of the nodes it names only (the extent and margin shift still count every
  // node): for a caller placing those alone.
  bool unplacedOnly = false;
};

// Lays one sheet out as a mind map around its root: nodes with a stored position keep it, the
// others are placed in columns (or grids) beside their parents, clear of the kept ones. Nodes
// that cannot be reached from the root or a floating node, and those below collapsed nodes, get
// no position. Without a measurer the process-wide default one measures.
SheetLayout layoutSheet(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer* measurer = nullptr,
                        LayoutReading reading = {});
// The same over the tree of the nodes (`SheetTree::nodes`), which a caller laying out the same
// nodes again with other folds or points can keep.
SheetLayout layoutSheet(const SheetTree& tree, NodeMeasurer* measurer = nullptr, LayoutReading reading = {});

} // namespace corvane
