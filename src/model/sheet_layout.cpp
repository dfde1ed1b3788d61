#include "model/sheet_layout.h"

#include "app/log/log.h"
#include "model/layout_run.h"
#include "model/sheet_relayout.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace corvane {

namespace {

bool isFloating(const MapNode& node) { return node.nodeType == NodeType::floating; }

// Whether the node at `left` goes before the one at `right` top to bottom: by stored vertical
// point, those without one last.
bool storedAbove(const LayoutRun& run, int left, int right) {
  const std::optional<double>& a = run.facts[size_t(left)].storedY;
  const std::optional<double>& b = run.facts[size_t(right)].storedY;
  if (!a || !b) return a.has_value() && !b.has_value();
  return *a < *b;
}

// Indexes (ascending) in the order the list sorted by stored vertical points would hold them:
// those without one last, equal ones in list order.
void sortTopToBottom(const LayoutRun& run, std::vector<int>& indexes) {
  const auto above = [&](int left, int right) { return storedAbove(run, left, right); };
  // Most lists are in order already (children without a point, a column laid out top to bottom),
  // and a stable sort takes a buffer of its own for each.
  if (!inTopToBottomOrder(run, indexes)) std::stable_sort(indexes.begin(), indexes.end(), above);
}

// The floating nodes other than the root, ascending: as `buildChildren` found them, else found here.
std::vector<int> floatingNodes(const LayoutRun& run) {
  if (run.floating) return *run.floating;
  const SheetTree& tree = run.tree;
  std::vector<int> floating;
  for (int i = 0; i < tree.nodes().size(); ++i)
    if (isFloating(tree.nodes()[i]) && i != tree.rootIndex()) floating.push_back(i);
  return floating;
}

// The node's stored centre as the run reads it.
std::optional<QPointF> storedPointOf(const LayoutRun& run, int index) {
  return run.keepsPoint(index) ? storedCentre(run.node(index), false) : std::nullopt;
}

void layoutFloatingNodes(LayoutRun& run) {
  const SheetTree& tree = run.tree;
  const StoredPositions nothingStored(size_t(tree.nodes().size()));
  // Unplaced floating nodes stand one below the other in list order.
  std::vector<int> floating = floatingNodes(run);
  if (run.topToBottom) sortTopToBottom(run, floating);
  int unplacedCount = 0;
  for (const int i : floating) {
    if (run.keepsPoint(i)) {
      run.positions[size_t(i)] = storedPointOf(run, i);
    } else {
      const double height = run.sizeOf(i).height();
      run.positions[size_t(i)] =
          QPointF(layout::floatingX, layout::rootCentre.y() + unplacedCount * (height + layout::siblingGap) * 3);
      ++unplacedCount;
      ++run.placedBeside;
    }
    const std::vector<int>& kids = run.children[size_t(i)];
    if (run.isCollapsed(i) || kids.empty()) continue;
    for (int child : kids) subtreeHeight(run, child);
    layoutSubtreeSide(run, nothingStored, i, kids, 1);
  }
}

// Places every node the layout reaches at its stored point, as the full run would, when each of
// them has one: then no place depends on a size and nothing needs measuring. False (with the run's
// places left half set) as soon as some node would be placed beside its parent.
bool placeAtStoredPointsOnly(LayoutRun& run, const StoredPositions& stored) {
  const SheetTree& tree = run.tree;
  const int root = tree.rootIndex();
  run.positions[size_t(root)] = layout::rootCentre;
  // The root's children are laid out whether or not the root is folded.
  std::vector<int> pending = run.children[size_t(root)];
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    if (!stored[size_t(index)]) return false;
    run.positions[size_t(index)] = stored[size_t(index)];
    if (run.isCollapsed(index)) continue;
    const std::vector<int>& kids = run.children[size_t(index)];
    pending.insert(pending.end(), kids.begin(), kids.end());
  }
  for (int i = 0; i < tree.nodes().size(); ++i) {
    const MapNode& node = tree.nodes()[i];
    if (!isFloating(node) || i == root) continue;
    // An unplaced floating node, or the children of an open one, are placed beside it.
    if (!run.keepsPoint(i) || (!node.collapsed && !run.children[size_t(i)].empty())) return false;
    run.positions[size_t(i)] = storedPointOf(run, i);
  }
  return true;
}

// Places every node the layout reaches as the full run would when all of them keep their stored
// points but for the children of a few branches: each branch whose node keeps its point and has
// children without one is laid out on its own, the rest is put at its stored points. A branch's
// places depend only on its node's place and on its own nodes, so only those are measured and
// laid out. False (with the run's places and sizes left half set) when the root has children
// without a point or a floating node needs laying out.
bool placeAroundFreeBranches(LayoutRun& run, const StoredPositions& stored, NodeMeasurer& measure) {
  const SheetTree& tree = run.tree;
  const QList<MapNode>& nodes = tree.nodes();
  const int root = tree.rootIndex();
  for (int i = 0; i < nodes.size(); ++i) {
    const MapNode& node = nodes[i];
    if (!isFloating(node) || i == root) continue;
    if (!run.keepsPoint(i) || (!node.collapsed && !run.children[size_t(i)].empty())) return false;
  }
  run.positions.assign(run.positions.size(), std::nullopt);
  run.positions[size_t(root)] = layout::rootCentre;
  const auto allStored = [&](int index) {
    const std::vector<int>& kids = run.children[size_t(index)];
    return std::all_of(kids.begin(), kids.end(), [&](int kid) { return stored[size_t(kid)].has_value(); });
  };
  if (!allStored(root)) return false;
  std::vector<int> branches;
  // The root's children are laid out whether or not the root is folded.
  std::vector<int> pending = run.children[size_t(root)];
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    run.positions[size_t(index)] = stored[size_t(index)];
    if (run.isCollapsed(index)) continue;
    if (!allStored(index)) {
      branches.push_back(index);
      continue;
    }
    const std::vector<int>& kids = run.children[size_t(index)];
    pending.insert(pending.end(), kids.begin(), kids.end());
  }
  // A subtree's room counts its folded children too: every node of a branch is measured.
  for (const int branch : branches) {
    std::vector<int> below{branch};
    while (!below.empty()) {
      const int index = below.back();
      below.pop_back();
      run.sizes[size_t(index)] = measure.measure(nodes[index], false);
      const std::vector<int>& kids = run.children[size_t(index)];
      below.insert(below.end(), kids.begin(), kids.end());
    }
  }
  run.analysed = analysedNodeIds(nodes, nodes[root].id);
  for (const int branch : branches) placeNodeAt(run, stored, branch, *stored[size_t(branch)]);
  for (int i = 0; i < nodes.size(); ++i)
    if (isFloating(nodes[i]) && i != root) run.positions[size_t(i)] = storedPointOf(run, i);
  return true;
}

} // namespace

SheetLayout finishedLayout(const LayoutRun& run, bool unplacedOnly) {
  const QPointF shift = MarginFit::over(run.positions).shift();
  SheetLayout result;
  if (!unplacedOnly)
    result.positions.reserve(qsizetype(run.positions.size()));
  else if (!run.readUnplaced)
    result.positions.reserve(qsizetype(run.placedBeside) + 1);
  double maxX = 0;
  double maxY = 0;
  for (size_t i = 0; i < run.positions.size(); ++i) {
    if (!run.positions[i]) continue;
    const QPointF moved = *run.positions[i] + shift;
    const bool named = run.readUnplaced ? (*run.readUnplaced)[i] : !run.keepsPoint(int(i));
    if (!unplacedOnly || int(i) == run.tree.rootIndex() || named)
      result.positions.insert(run.node(int(i)).id, moved);
    maxX = std::max(maxX, moved.x());
    maxY = std::max(maxY, moved.y());
  }
  result.extent = MarginFit::extentOf(maxX, maxY);
  result.placedBeside = run.placedBeside;
  return result;
}

bool inTopToBottomOrder(const LayoutRun& run, const std::vector<int>& indexes) {
  return std::is_sorted(indexes.begin(), indexes.end(),
                        [&](int left, int right) { return storedAbove(run, left, right); });
}

void sortChildrenTopToBottom(LayoutRun& run, int parent) { sortTopToBottom(run, run.children[size_t(parent)]); }

bool floatingNodesStandTopToBottom(const LayoutRun& run) { return inTopToBottomOrder(run, floatingNodes(run)); }

void buildChildren(LayoutRun& run) {
  const SheetTree& tree = run.tree;
  // Counted first, so that each list is allocated once at its size instead of growing child by
  // child: a sheet of thousands of parents otherwise allocates each list three or four times.
  std::vector<int> parents(size_t(tree.nodes().size()), -1);
  std::vector<int> counts(parents.size(), 0);
  // The floating nodes are noted in the same pass, so the run's later steps need not read every
  // node again for them.
  run.floating.emplace();
  run.anyFloating = false;
  run.facts.resize(parents.size());
  for (int i = 0; i < tree.nodes().size(); ++i) {
    const NodeFacts& facts = run.facts[size_t(i)] = factsOf(tree.nodes()[i]);
    if (facts.floating) {
      run.anyFloating = true;
      if (i != tree.rootIndex()) run.floating->push_back(i);
      continue;
    }
    const int parent = tree.parentIndex(i);
    parents[size_t(i)] = parent;
    if (parent >= 0) ++counts[size_t(parent)];
  }
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i] > 0) run.children[i].reserve(size_t(counts[i]));
  for (size_t i = 0; i < parents.size(); ++i)
    if (parents[i] >= 0) run.children[size_t(parents[i])].push_back(int(i));
  if (run.topToBottom)
    for (std::vector<int>& kids : run.children) sortTopToBottom(run, kids);
}

StoredPositions storedPositions(const LayoutRun& run) {
  const SheetTree& tree = run.tree;
  StoredPositions stored(size_t(tree.nodes().size()));
  // Without a floating node no node has a floating ancestor: the walk up every chain is spared.
  const std::vector<bool> underFloating =
      run.floating && !run.anyFloating ? std::vector<bool>(stored.size(), false) : tree.floatingAncestorFlags();
  for (int i = 0; i < tree.nodes().size(); ++i) {
    const MapNode& node = tree.nodes()[i];
    if (isFloating(node) || i == tree.rootIndex() || underFloating[size_t(i)]) continue;
    stored[size_t(i)] = storedPointOf(run, i);
  }
  return stored;
}

void warnAboutParentCycles(const SheetTree& tree) {
  const qsizetype onCycles = tree.countNodesOnParentCycles();
  if (onCycles == 0) return;
  Log::warn(QStringLiteral("[layout] parent ids form a cycle; laid out what the root reaches"),
            {IdLogField(QStringLiteral("sheet"), tree.nodes()[tree.rootIndex()].sheetId),
             CountLogField(QStringLiteral("nodes"), onCycles)});
}

void placeFromTheRoot(LayoutRun& run, const StoredPositions& stored) {
  const int root = run.tree.rootIndex();
  run.positions[size_t(root)] = layout::rootCentre;
  std::vector<int> right;
  std::vector<int> left;
  for (int child : run.children[size_t(root)]) {
    (run.node(child).positionSide == PositionSide::topOrLeft ? left : right).push_back(child);
  }
  layoutSubtreeSide(run, stored, root, right, 1);
  layoutSubtreeSide(run, stored, root, left, -1);
  layoutFloatingNodes(run);
}

std::optional<QPointF> storedCentre(const MapNode& node, bool isRoot) {
  if (isRoot) return layout::rootCentre;
  if (!node.hasPosition()) return std::nullopt;
  return layout::rootCentre + QPointF(*node.positionX, *node.positionY);
}

MarginFit MarginFit::over(const std::vector<std::optional<QPointF>>& centres) {
  MarginFit fit;
  for (const auto& centre : centres)
    if (centre) fit.include(*centre);
  return fit;
}

void MarginFit::include(QPointF centre) {
  minX_ = std::min(minX_, centre.x());
  minY_ = std::min(minY_, centre.y());
}

QPointF MarginFit::shift() const { return {layout::margin - minX_, layout::margin - minY_}; }

QSizeF MarginFit::extentOf(double maxX, double maxY) { return {maxX + layout::margin, maxY + layout::margin}; }

SheetLayout layoutSheet(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer* measurer,
                        LayoutReading reading) {
  if (nodes.isEmpty()) return {{}, layout::emptyExtent};
  return layoutSheet(SheetTree(nodes, rootId), measurer, reading);
}

namespace {

SheetLayout layOut(const SheetTree& tree, NodeMeasurer& measure, LayoutReading reading,
                   std::optional<KeptLayoutRun>* kept) {
  const QList<MapNode>& nodes = tree.nodes();
  if (nodes.isEmpty()) return {{}, layout::emptyExtent};
  warnAboutParentCycles(tree);
  const int root = tree.rootIndex();

  LayoutRun run(tree);
  run.readUnplaced = reading.unplaced;
  run.topToBottom = reading.topToBottom;
  buildChildren(run);
  StoredPositions stored = storedPositions(run);
  if (placeAtStoredPointsOnly(run, stored) || placeAroundFreeBranches(run, stored, measure))
    return finishedLayout(run, reading.unplacedOnly);
  run.positions.assign(run.positions.size(), std::nullopt);
  for (int i = 0; i < nodes.size(); ++i) run.sizes[size_t(i)] = measure.measure(nodes[i], i == root);
  run.analysed = analysedNodeIds(nodes, nodes[root].id);
  subtreeHeight(run, root);
  placeFromTheRoot(run, stored);
  SheetLayout result = finishedLayout(run, reading.unplacedOnly);
  if (kept) {
    const QPointF shift = MarginFit::over(run.positions).shift();
    *kept = keptTablesOf(std::move(run), std::move(stored), shift);
  }
  return result;
}

} // namespace

SheetLayout layoutSheet(const SheetTree& tree, NodeMeasurer* measurer, LayoutReading reading) {
  return layOut(tree, measurer ? *measurer : NodeMeasurer::defaultInstance(), reading, nullptr);
}

SheetLayout layoutSheet(const SheetTree& tree, NodeMeasurer& measurer, std::optional<KeptLayoutRun>& kept) {
  kept.reset();
  return layOut(tree, measurer, {}, &kept);
}

} // namespace corvane
