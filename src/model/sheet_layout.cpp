#include "model/sheet_layout.h"

#include "app/log/log.h"
#include "model/layout_run.h"

#include <limits>

namespace corvane {

namespace {

bool isFloating(const MapNode& node) { return node.nodeType == NodeType::floating; }

void buildChildren(LayoutRun& run) {
  const SheetTree& tree = run.tree;
  for (int i = 0; i < tree.nodes().size(); ++i) {
    if (isFloating(tree.nodes()[i])) continue;
    const int parent = tree.parentIndex(i);
    if (parent >= 0) run.children[size_t(parent)].push_back(i);
  }
}

StoredPositions storedPositions(const LayoutRun& run) {
  const SheetTree& tree = run.tree;
  StoredPositions stored(size_t(tree.nodes().size()));
  const std::vector<bool> underFloating = tree.floatingAncestorFlags();
  for (int i = 0; i < tree.nodes().size(); ++i) {
    const MapNode& node = tree.nodes()[i];
    if (isFloating(node) || i == tree.rootIndex() || !node.hasPosition() || underFloating[size_t(i)]) continue;
    stored[size_t(i)] = layout::rootCentre + QPointF(*node.positionX, *node.positionY);
  }
  return stored;
}

void layoutFloatingNodes(LayoutRun& run) {
  const SheetTree& tree = run.tree;
  const StoredPositions nothingStored(size_t(tree.nodes().size()));
  int unplacedCount = 0;
  for (int i = 0; i < tree.nodes().size(); ++i) {
    const MapNode& node = tree.nodes()[i];
    if (!isFloating(node) || i == tree.rootIndex()) continue;
    if (node.hasPosition()) {
      run.positions[size_t(i)] = layout::rootCentre + QPointF(*node.positionX, *node.positionY);
    } else {
      const double height = run.sizeOf(i).height();
      run.positions[size_t(i)] =
          QPointF(layout::floatingX, layout::rootCentre.y() + unplacedCount * (height + layout::siblingGap) * 3);
      ++unplacedCount;
      ++run.placedBeside;
    }
    const std::vector<int>& kids = run.children[size_t(i)];
    if (node.collapsed || kids.empty()) continue;
    for (int child : kids) subtreeHeight(run, child);
    layoutSubtreeSide(run, nothingStored, i, kids, 1);
  }
}

void warnAboutParentCycles(const SheetTree& tree) {
  const qsizetype onCycles = tree.countNodesOnParentCycles();
  if (onCycles == 0) return;
  Log::warn(QStringLiteral("[layout] parent ids form a cycle; laid out what the root reaches"),
            {IdLogField(QStringLiteral("sheet"), tree.nodes()[tree.rootIndex()].sheetId),
             CountLogField(QStringLiteral("nodes"), onCycles)});
}

SheetLayout finish(const LayoutRun& run) {
  double minX = std::numeric_limits<double>::infinity();
  double minY = minX;
  for (const auto& position : run.positions) {
    if (!position) continue;
    minX = std::min(minX, position->x());
    minY = std::min(minY, position->y());
  }
  const QPointF shift(layout::margin - minX, layout::margin - minY);
  SheetLayout result;
  result.positions.reserve(qsizetype(run.positions.size()));
  double maxX = 0;
  double maxY = 0;
  for (size_t i = 0; i < run.positions.size(); ++i) {
    if (!run.positions[i]) continue;
    const QPointF moved = *run.positions[i] + shift;
    result.positions.insert(run.node(int(i)).id, moved);
    maxX = std::max(maxX, moved.x());
    maxY = std::max(maxY, moved.y());
  }
  result.extent = QSizeF(maxX + layout::margin, maxY + layout::margin);
  result.placedBeside = run.placedBeside;
  return result;
}

} // namespace

SheetLayout layoutSheet(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer* measurer) {
  if (nodes.isEmpty()) return {{}, layout::emptyExtent};
  NodeMeasurer& measure = measurer ? *measurer : NodeMeasurer::defaultInstance();
  const SheetTree tree(nodes, rootId);
  warnAboutParentCycles(tree);
  const int root = tree.rootIndex();

  LayoutRun run(tree);
  buildChildren(run);
  for (int i = 0; i < nodes.size(); ++i) run.sizes[size_t(i)] = measure.measure(nodes[i], i == root);
  run.analysed = analysedNodeIds(nodes, nodes[root].id);
  subtreeHeight(run, root);
  const StoredPositions stored = storedPositions(run);

  run.positions[size_t(root)] = layout::rootCentre;
  std::vector<int> right;
  std::vector<int> left;
  for (int child : run.children[size_t(root)]) {
    (nodes[child].positionSide == PositionSide::topOrLeft ? left : right).push_back(child);
  }
  layoutSubtreeSide(run, stored, root, right, 1);
  layoutSubtreeSide(run, stored, root, left, -1);
  layoutFloatingNodes(run);
  return finish(run);
}

} // namespace corvane
