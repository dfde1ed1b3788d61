/*
 * Evens out the two sides of the root on a working list of sides and touches the nodes only at the
 * end. The tree and the measurer fill a layout run, from which each main branch gets one room.
 * With fewer than two main branches the list goes back before anything is measured.
 */
#include "model/side_balance.h"

#include "model/layout_run.h"

#include <cmath>

namespace corvane {

QList<MapNode> balanceRootSides(const QList<MapNode>& nodes, const QString& rootId, NodeMeasurer& measurer) {
  if (nodes.isEmpty()) return nodes;
  const SheetTree tree(nodes, rootId);
  const int root = tree.rootIndex();
  LayoutRun run(tree);
  for (int i = 0; i < nodes.size(); ++i) {
    // A floating node enters no child list, so neither it nor what hangs below it adds to a
    // branch's room.
    if (nodes[i].nodeType == NodeType::floating) continue;
    const int parent = tree.parentIndex(i);
    if (parent >= 0) run.children[size_t(parent)].push_back(i);
  }
  const std::vector<int>& mainBranches = run.children[size_t(root)];
  if (mainBranches.size() < 2) return nodes;
  for (int i = 0; i < nodes.size(); ++i) run.sizes[size_t(i)] = measurer.measure(nodes[i], i == root);
  run.analysed = analysedNodeIds(nodes, nodes[root].id);

  std::vector<PositionSide> sides;
  std::vector<double> rooms;
  for (int child : mainBranches) {
    sides.push_back(nodes[child].positionSide);
    rooms.push_back(subtreeHeight(run, child) + layout::siblingGap);
  }
  // Moving a positive room r below the imbalance d leaves |d - 2r|, less than d, so the rounds
  // end. With rooms 100, 60 and 50 all on the right, 50 moves (160 against 50), then 60 (100
  // against 110); no room is below 10, so it stops.
  for (;;) {
    double right = 0, left = 0;
    for (size_t i = 0; i < sides.size(); ++i) (sides[i] == PositionSide::bottomOrRight ? right : left) += rooms[i];
    const double imbalance = std::abs(right - left);
    const PositionSide heavier = right > left ? PositionSide::bottomOrRight : PositionSide::topOrLeft;
    std::optional<size_t> lightest;
    for (size_t i = 0; i < sides.size(); ++i) {
      if (sides[i] != heavier || nodes[mainBranches[i]].positionManual || rooms[i] >= imbalance) continue;
      if (!lightest || rooms[i] < rooms[*lightest]) lightest = i;
    }
    if (!lightest) break;
    sides[*lightest] = heavier == PositionSide::bottomOrRight ? PositionSide::topOrLeft : PositionSide::bottomOrRight;
  }

  QList<MapNode> balanced = nodes;
  bool changed = false;
  for (size_t i = 0; i < sides.size(); ++i) {
    MapNode& node = balanced[mainBranches[i]];
    if (node.positionSide == sides[i]) continue;
    node.positionSide = sides[i];
    changed = true;
  }
  return changed ? balanced : nodes;
}

} // namespace corvane
