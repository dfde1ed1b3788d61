#pragma once

#include "model/sheet_tree.h"

#include <QPointF>
#include <QSet>
#include <QSizeF>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

struct SheetLayout;

namespace layout {
inline constexpr QPointF rootCentre{3000, 3000};
inline constexpr double columnGap = 60;    // from a parent's edge to its children's column
inline constexpr double siblingGap = 18;   // between slots, grid rows and columns; round obstacles
inline constexpr QSizeF unmeasuredSize{160, 44};
inline constexpr double columnTolerance = 1;
inline constexpr int gridMinimumChildren = 4;
inline constexpr double floatingX = 3440;
inline constexpr double margin = 140;
inline constexpr QSizeF emptyExtent{800, 600};
} // namespace layout

// Absolute positions (root at 3000, 3000) that nodes keep through a run, by node index.
using StoredPositions = std::vector<std::optional<QPointF>>;

// What a run reads of a node besides its id, size and stored point, by index: the nodes of a
// large sheet lie far apart in memory, and a relayout takes these over for the nodes an edit left
// alone instead of reading each node again.
struct NodeFacts {
  std::optional<double> storedY; // what the top-to-bottom order reads
  bool floating = false;
  bool collapsed = false;

  bool operator==(const NodeFacts&) const = default;
};
NodeFacts factsOf(const MapNode& node);

// The working tables of one layout run, by index into the sheet's node list; discarded at the end.
struct LayoutRun {
  explicit LayoutRun(const SheetTree& tree);

  const SheetTree& tree;
  std::vector<std::vector<int>> children;   // in the order of the node list
  std::vector<std::optional<QSizeF>> sizes;
  std::vector<double> subtreeHeights;       // NaN until computed
  QSet<QString> analysed;
  std::vector<std::optional<QPointF>> positions;
  // The horizontal reach of each placed node's subtree, set once its subtree is placed: box
  // gathering skips subtrees that cannot reach a free slot's column.
  std::vector<std::pair<double, double>> subtreeSpans;
  // How many boxes the run gathered as obstacles for free slots.
  qsizetype gatheredBoxes = 0;
  // How many nodes the run placed beside their parents instead of at a stored point.
  qsizetype placedBeside = 0;
  // Once `buildChildren` has run: the floating nodes other than the root, ascending, and whether
  // any node is floating, the root included (none: no node has a floating ancestor).
  std::optional<std::vector<int>> floating;
  bool anyFloating = true;
  // Once `buildChildren` has run (empty before), each node's facts.
  std::vector<NodeFacts> facts;

  // By index, nodes the run reads as unplaced whatever point they store (none: every node reads
  // as it stores).
  const std::vector<bool>* readUnplaced = nullptr;
  // Children, and floating nodes, go in the order of their stored vertical points (see
  // LayoutReading) rather than in list order.
  bool topToBottom = false;
  // Asked before a node's children are laid out (none: never): true once it has put the node's
  // whole subtree where an earlier run of the same nodes put it, so the run goes on past it.
  std::function<bool(int)> keepsSubtree;

  const MapNode& node(int index) const { return tree.nodes()[index]; }
  bool keepsPoint(int index) const {
    return node(index).hasPosition() && !(readUnplaced && (*readUnplaced)[size_t(index)]);
  }
  bool isCollapsed(int index) const { return facts.empty() ? node(index).collapsed : facts[size_t(index)].collapsed; }
  QSizeF sizeOf(int index) const { return sizes[size_t(index)].value_or(layout::unmeasuredSize); }
  bool isAnalysed(int index) const { return analysed.contains(node(index).id); }
};

// Whether the node, neither the root nor a floating node, has a non-empty "cvx.analysisKey".
bool readsAsAnalysed(const MapNode& node, const QString& rootId);
// Ids of the nodes that read as analysed.
QSet<QString> analysedNodeIds(const QList<MapNode>& nodes, const QString& rootId);

// Columns of the grid in which an analysed parent's leaf children stand; 1 means a column.
int analysisLeafGridColumns(const LayoutRun& run, const std::vector<int>& children, bool parentAnalysed);
// The children in order, `columns` to a row; each row as high as its highest child.
std::vector<double> gridRowHeights(const LayoutRun& run, const std::vector<int>& children, int columns);
// The room a node's whole subtree needs (collapsed or stored children included); memoised.
double subtreeHeight(LayoutRun& run, int index);

// Places `children` of `parent` in a column (or a grid) on side +1 (right) or -1 (left), around
// the children that keep their stored places, and lays out their subtrees. Neither this nor
// placeNodeAt recurses: a chain of any depth is laid out on an explicit stack.
void layoutSubtreeSide(LayoutRun& run, const StoredPositions& stored, int parent, const std::vector<int>& children,
                       int side);
// Puts the node at `point` and lays out its children unless it is collapsed.
void placeNodeAt(LayoutRun& run, const StoredPositions& stored, int index, QPointF point);

// The steps of a whole-sheet layout, for the runs that lay a sheet out in full or again.
// Each node's facts and children (floating nodes are nobody's), in list order or top to bottom.
void buildChildren(LayoutRun& run);
// Whether the indexes stand in the order a top-to-bottom reading takes them (see LayoutReading),
// by the run's facts.
bool inTopToBottomOrder(const LayoutRun& run, const std::vector<int>& indexes);
// The node's children put in that order, as `buildChildren` of a top-to-bottom run puts them.
void sortChildrenTopToBottom(LayoutRun& run, int parent);
// Whether the floating nodes stand in that order in the list.
bool floatingNodesStandTopToBottom(const LayoutRun& run);
// Each node's stored centre as the run reads it; none for the root, floating nodes and the nodes
// below them.
StoredPositions storedPositions(const LayoutRun& run);
// Logs, once per tree, that parent ids run in a cycle.
void warnAboutParentCycles(const SheetTree& tree);
// With every node measured and the subtree heights to hand: the root at its centre, its two
// sides, then the floating nodes and their children.
void placeFromTheRoot(LayoutRun& run, const StoredPositions& stored);
// The run's places shifted into the margin, with the extent; with `unplacedOnly` the places of
// the root and of the nodes the run reads as unplaced only (see LayoutReading).
SheetLayout finishedLayout(const LayoutRun& run, bool unplacedOnly);

} // namespace corvane
