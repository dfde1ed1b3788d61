/*
 * Places nodes in columns or grids beside their parents. Children with a stored position keep it;
 * the free ones are placed next to the parent and pushed down past the boxes already there. The
 * work runs as steps on an explicit stack, last in first out, so the depth of a tree does not use
 * up the call stack. The steps share the run's positions, remembered subtree heights and
 * horizontal spans, and each relies on what the earlier ones stored. A parent needs its position
 * before its children are laid out.
 */
#include "model/layout_run.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

using layout::siblingGap;

QRectF boxAt(const QPointF& centre, const QSizeF& size) {
  return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

// Boxes that only touch do not overlap. pushDown relies on this: a slot moved to exactly one gap
// below a box must count as clear of it.
bool overlapsStrictly(const QRectF& a, const QRectF& b) {
  return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// Moves `slot` down until it clears every box grown by the sibling gap, at most one move more
// than there are boxes.
QRectF pushDown(QRectF slot, const std::vector<QRectF>& boxes, qsizetype boxCount) {
  for (qsizetype move = 0; move <= boxCount; ++move) {
    // Each round jumps below the lowest of all boxes met, not just the first, and looks again,
    // since the new place may meet others. A meeting box always ends, gap included, below the
    // slot's top, so the slot only moves down.
    double lowestBottom = -std::numeric_limits<double>::infinity();
    for (const QRectF& box : boxes) {
      if (overlapsStrictly(slot, box.adjusted(-siblingGap, -siblingGap, siblingGap, siblingGap)))
        lowestBottom = std::max(lowestBottom, box.bottom());
    }
    // Still infinite means that no box was met and the slot is clear.
    if (std::isinf(lowestBottom)) break;
    slot.moveTop(lowestBottom + siblingGap);
  }
  return slot;
}

QRectF horizontalSpan(double line, double width, int side, double top, double height) {
  const double left = side > 0 ? line : line - width;
  return {left, top, width, height};
}

} // namespace

// The tables are indexed by the node's place in the sheet's list. NaN marks a height not yet
// computed, since 0 could be a real one.
LayoutRun::LayoutRun(const SheetTree& sheetTree)
    : tree(sheetTree),
      children(size_t(sheetTree.nodes().size())),
      sizes(size_t(sheetTree.nodes().size())),
      subtreeHeights(size_t(sheetTree.nodes().size()), std::numeric_limits<double>::quiet_NaN()),
      positions(size_t(sheetTree.nodes().size())),
      subtreeSpans(size_t(sheetTree.nodes().size())) {}

NodeFacts factsOf(const MapNode& node) {
  return {node.positionY, node.nodeType == NodeType::floating, node.collapsed};
}

bool readsAsAnalysed(const MapNode& node, const QString& rootId) {
  // The root and floating nodes never count, whatever attributes they carry.
  if (node.id == rootId || node.nodeType == NodeType::floating) return false;
  const auto key = node.attributeValue(QStringLiteral("cvx.analysisKey"));
  return key && !key->isEmpty();
}

QSet<QString> analysedNodeIds(const QList<MapNode>& nodes, const QString& rootId) {
  QSet<QString> ids;
  for (const MapNode& node : nodes)
    if (readsAsAnalysed(node, rootId)) ids.insert(node.id);
  return ids;
}

// A result of 1 means a plain column. A grid needs an analysed parent, enough children and no open
// child with children of its own; a collapsed child counts as a leaf.
int analysisLeafGridColumns(const LayoutRun& run, const std::vector<int>& children, bool parentAnalysed) {
  if (!parentAnalysed || children.size() < size_t(layout::gridMinimumChildren)) return 1;
  for (int child : children) {
    if (!run.isCollapsed(child) && !run.children[size_t(child)].empty()) return 1;
  }
  // Rounded up to a nearly square grid: 10 children have a root of about 3.16, which gives 4
  // columns and rows of 4, 4 and 2.
  return int(std::ceil(std::sqrt(double(children.size()))));
}

std::vector<double> gridRowHeights(const LayoutRun& run, const std::vector<int>& children, int columns) {
  std::vector<double> rows;
  for (size_t i = 0; i < children.size(); ++i) {
    const double height = run.sizeOf(children[i]).height();
    // The first child always opens a row, so `rows.back()` is valid afterwards. Heights 20, 30,
    // 10, 40 in 2 columns give rows of 30 and 40.
    if (i % size_t(columns) == 0) {
      rows.push_back(height);
    } else {
      rows.back() = std::max(rows.back(), height);
    }
  }
  return rows;
}


double subtreeHeight(LayoutRun& run, int index) {
  std::vector<double>& memo = run.subtreeHeights;
  // Post-order on an explicit stack: a node is summed once all its children are.
  std::vector<std::pair<int, bool>> stack{{index, false}};
  while (!stack.empty()) {
    // A copy, not a reference, because pushing children below can move the stack's storage.
    const auto [current, childrenDone] = stack.back();
    // Already known, for instance from an earlier call on the same run.
    if (!std::isnan(memo[size_t(current)])) {
      stack.pop_back();
      continue;
    }
    const std::vector<int>& kids = run.children[size_t(current)];
    const double own = run.sizeOf(current).height();
    if (kids.empty()) {
      memo[size_t(current)] = own;
      stack.pop_back();
      continue;
    }
    const int columns = analysisLeafGridColumns(run, kids, run.isAnalysed(current));
    if (columns >= 2) {
      const std::vector<double> rows = gridRowHeights(run, kids, columns);
      // One gap fewer than rows: 3 rows need 2 gaps.
      double room = siblingGap * double(rows.size() - 1);
      for (double row : rows) room += row;
      memo[size_t(current)] = std::max(own, room);
      stack.pop_back();
      continue;
    }
    if (!childrenDone) {
      // Marked before the children are pushed, while this entry is still the last one. When it
      // comes up again, all child heights are in the memo.
      stack.back().second = true;
      for (int child : kids) {
        if (std::isnan(memo[size_t(child)])) stack.emplace_back(child, false);
      }
      continue;
    }
    double room = siblingGap * double(kids.size() - 1);
    for (int child : kids) room += memo[size_t(child)];
    // The node itself may be taller than its children: own height 40 over children of 30 and 50
    // gives 80 plus one gap, but own height 300 could win.
    memo[size_t(current)] = std::max(own, room);
    stack.pop_back();
  }
  return memo[size_t(index)];
}

namespace {

// One step of a layout on the explicit stack. Laying out a parent's children takes three: the
// stored children are placed and their subtrees laid out first (`expand`), since the free
// children are pushed down past every box below them; then the free children are placed
// (`placeFree`); then, once everything below is placed, the parent's subtree span is closed
// (`finish`). Every step a parent pushes runs before the steps pushed under it.
struct LayoutStep {
  enum class Kind { expand, placeFree, finish };
  Kind kind = Kind::expand;
  int node = -1;
  // Not owned; it points into the run's child lists or at the caller's list, which must outlive
  // the steps. Expand steps leave it null.
  const std::vector<int>* kids = nullptr;
  // 1 lays out to the right of the parent, -1 to the left.
  int side = 1;
  std::vector<int> freeKids;
  std::vector<int> storedKids;
  bool placedInColumn = false;
  // Has a meaning only while `placedInColumn` is true.
  double lowestBottomInColumn = 0;
};

// Also resets the span to the node's own width, so it has to come before closeSpan widens that
// span.
void putAt(LayoutRun& run, int index, QPointF point) {
  run.positions[size_t(index)] = point;
  const double halfWidth = run.sizeOf(index).width() / 2;
  run.subtreeSpans[size_t(index)] = {point.x() - halfWidth, point.x() + halfWidth};
}

double columnLine(const LayoutRun& run, int parent, int side) {
  // The children's edge facing the parent: for a parent at x 100 with width 60 on the left side it
  // is 70 minus the column gap. The parent must have a position.
  return run.positions[size_t(parent)]->x() + side * (run.sizeOf(parent).width() / 2 + layout::columnGap);
}

// Places the stored children and queues their subtrees ahead of the free children.
void beginChildren(LayoutRun& run, const StoredPositions& stored, std::vector<LayoutStep>& steps, int parent,
                   const std::vector<int>& kids, int side) {
  if (kids.empty()) return;
  const double line = columnLine(run, parent, side);
  LayoutStep placeFree{LayoutStep::Kind::placeFree, parent, &kids, side, {}, {}, false,
                       -std::numeric_limits<double>::infinity()};
  for (int child : kids) {
    const auto& position = stored[size_t(child)];
    if (!position) {
      placeFree.freeKids.push_back(child);
      continue;
    }
    putAt(run, child, *position);
    placeFree.storedKids.push_back(child);
    const QSizeF size = run.sizeOf(child);
    // Compares the child's edge facing the parent with the column line. A stored child close
    // enough counts as part of the column, so free children start below it; one placed elsewhere
    // is only an obstacle.
    if (std::abs(position->x() - side * size.width() / 2 - line) < layout::columnTolerance) {
      placeFree.placedInColumn = true;
      placeFree.lowestBottomInColumn = std::max(placeFree.lowestBottomInColumn, position->y() + size.height() / 2);
    }
  }
  // Copied because `placeFree` is moved onto the stack before the loop reads the list.
  const std::vector<int> storedKids = placeFree.storedKids;
  // Pushed in reverse of the running order: the stored children's subtrees come off first, then
  // the free children, and the span is closed last.
  steps.push_back({LayoutStep::Kind::finish, parent, &kids, side, {}, {}, false, 0});
  steps.push_back(std::move(placeFree));
  for (int child : storedKids) steps.push_back({LayoutStep::Kind::expand, child, nullptr, side, {}, {}, false, 0});
}

void expand(LayoutRun& run, const StoredPositions& stored, std::vector<LayoutStep>& steps, int index) {
  // A subtree claimed by this optional test is not laid out again.
  if (run.keepsSubtree && run.keepsSubtree(index)) return;
  const std::vector<int>& kids = run.children[size_t(index)];
  if (kids.empty() || run.isCollapsed(index)) return;
  // The side follows from where the node stands relative to the sheet's centre, not from its
  // parent's side; a node exactly on the centre opens to the right.
  beginChildren(run, stored, steps, index, kids, run.positions[size_t(index)]->x() >= layout::rootCentre.x() ? 1 : -1);
}

// The boxes of the stored children's subtrees that can reach the free slots' columns, from
// `spanLeft` to `spanRight`. A subtree whose span stays clear of them is never entered.
std::vector<QRectF> gatherBoxes(LayoutRun& run, const LayoutStep& step, double spanLeft, double spanRight) {
  // A pixel beyond the sibling gap, so rounding can never drop a box the overlap test would meet.
  const double reach = siblingGap + 1;
  std::vector<QRectF> boxes;
  // These subtrees are finished by now, so their spans cover everything placed in them.
  std::vector<int> pending = step.storedKids;
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    const auto& position = run.positions[size_t(index)];
    // Nodes below a collapsed one may have no position; they take up no room and are not followed
    // further.
    if (!position) continue;
    const auto [left, right] = run.subtreeSpans[size_t(index)];
    // Leaves before the children are queued, so the whole subtree is skipped at once.
    if (right + reach <= spanLeft || left - reach >= spanRight) continue;
    boxes.push_back(boxAt(*position, run.sizeOf(index)));
    ++run.gatheredBoxes;
    for (int child : run.children[size_t(index)]) pending.push_back(child);
  }
  return boxes;
}

void placeFreeChildren(LayoutRun& run, std::vector<LayoutStep>& steps, const LayoutStep& step) {
  const std::vector<int>& freeKids = step.freeKids;
  if (freeKids.empty()) return;
  run.placedBeside += qsizetype(freeKids.size());
  const int parent = step.node;
  const int side = step.side;
  const QPointF parentCentre = *run.positions[size_t(parent)];
  const QSizeF parentSize = run.sizeOf(parent);
  const double line = columnLine(run, parent, side);
  // Counted over all children, the stored ones too, while only the free ones fill cells: with 10
  // children in a grid, 3 of them stored, the 7 free ones stand in rows of 4 and 3.
  const int columns = analysisLeafGridColumns(run, *step.kids, run.isAnalysed(parent));
  const bool asColumn = columns < 2 || freeKids.size() < 2;

  double cellWidth = 0;
  // The widest free child sets the width of every grid cell.
  for (int child : freeKids) cellWidth = std::max(cellWidth, run.sizeOf(child).width());
  const double gridWidth = columns * cellWidth + siblingGap * (columns - 1);
  const double spanWidth = asColumn ? cellWidth : gridWidth;
  const std::vector<QRectF> boxes =
      gatherBoxes(run, step, side > 0 ? line : line - spanWidth, side > 0 ? line + spanWidth : line);
  // The free slots join the column's occupied boxes too, but each starts a gap below the one
  // before and only ever moves down, so it can never overlap an earlier one: checking the placed
  // boxes alone gives the same places without the cost growing with the square of the column.
  const qsizetype boxCount = qsizetype(boxes.size() + freeKids.size());
  const auto queue = [&](int child) { steps.push_back({LayoutStep::Kind::expand, child, nullptr, side, {}, {}, false, 0}); };

  if (asColumn) {
    double top = 0;
    // Below the lowest stored child of the column if there is one, else centred on the parent: a
    // total of 200 around y 50 starts at -50.
    if (step.placedInColumn) {
      top = step.lowestBottomInColumn + siblingGap;
    } else {
      double total = siblingGap * double(freeKids.size() - 1);
      for (int child : freeKids) total += subtreeHeight(run, child);
      top = parentCentre.y() - total / 2;
    }
    for (int child : freeKids) {
      const QSizeF size = run.sizeOf(child);
      // The slot is as tall as the child's whole subtree, so that its descendants have room before
      // the next sibling starts.
      const QRectF slot = pushDown(horizontalSpan(line, size.width(), side, top, subtreeHeight(run, child)), boxes, boxCount);
      const bool gridBelow =
          !run.isCollapsed(child) && analysisLeafGridColumns(run, run.children[size_t(child)], run.isAnalysed(child)) >= 2;
      // A grid starts at its parent's top edge, so a child with a grid below goes to the top of
      // its slot; any other child is centred, as its column will be centred on it.
      const double centreY = gridBelow ? slot.top() + size.height() / 2 : slot.center().y();
      putAt(run, child, {line + side * size.width() / 2, centreY});
      queue(child);
      top = slot.bottom() + siblingGap;
    }
    return;
  }

  const std::vector<double> rows = gridRowHeights(run, freeKids, columns);
  double gridHeight = siblingGap * double(rows.size() - 1);
  for (double row : rows) gridHeight += row;
  const double gridTop =
      step.placedInColumn ? step.lowestBottomInColumn + siblingGap : parentCentre.y() - parentSize.height() / 2;
  // Pushed down as one block, which keeps the rows and columns aligned.
  const QRectF grid = pushDown(horizontalSpan(line, gridWidth, side, gridTop, gridHeight), boxes, boxCount);

  double rowTop = grid.top();
  for (size_t i = 0; i < freeKids.size(); ++i) {
    const size_t column = i % size_t(columns);
    const size_t row = i / size_t(columns);
    // Moves on when a new row begins: with 4 columns, i = 4 is column 0 of row 1 and adds the
    // height of row 0 plus a gap.
    if (i > 0 && column == 0) rowTop += rows[row - 1] + siblingGap;
    const QSizeF size = run.sizeOf(freeKids[i]);
    // Each child touches the parent-side edge of its cell, so narrow and wide ones line up there;
    // on the left side the columns grow leftwards.
    const double centreX = line + side * (double(column) * (cellWidth + siblingGap) + size.width() / 2);
    putAt(run, freeKids[i], {centreX, rowTop + size.height() / 2});
    queue(freeKids[i]);
  }
}

void closeSpan(LayoutRun& run, const LayoutStep& step) {
  auto& [left, right] = run.subtreeSpans[size_t(step.node)];
  // Looking one level down is enough, because the children's own spans were closed before this
  // step runs.
  for (int child : *step.kids) {
    if (!run.positions[size_t(child)]) continue;
    left = std::min(left, run.subtreeSpans[size_t(child)].first);
    right = std::max(right, run.subtreeSpans[size_t(child)].second);
  }
}

void runSteps(LayoutRun& run, const StoredPositions& stored, std::vector<LayoutStep>& steps) {
  while (!steps.empty()) {
    // Moved off the stack first, since the step's handler pushes new steps and could move the
    // storage under a reference.
    const LayoutStep step = std::move(steps.back());
    steps.pop_back();
    switch (step.kind) {
      case LayoutStep::Kind::expand: expand(run, stored, steps, step.node); break;
      case LayoutStep::Kind::placeFree: placeFreeChildren(run, steps, step); break;
      case LayoutStep::Kind::finish: closeSpan(run, step); break;
    }
  }
}

} // namespace

void layoutSubtreeSide(LayoutRun& run, const StoredPositions& stored, int parent, const std::vector<int>& kids,
                       int side) {
  std::vector<LayoutStep> steps;
  // The parent must already be placed. Its span is only widened, not reset, so laying out one side
  // after the other keeps both.
  beginChildren(run, stored, steps, parent, kids, side);
  runSteps(run, stored, steps);
}

void placeNodeAt(LayoutRun& run, const StoredPositions& stored, int index, QPointF point) {
  // Gives the node this point whatever `stored` holds for it, and resets its span before the
  // subtree is laid out.
  putAt(run, index, point);
  std::vector<LayoutStep> steps;
  expand(run, stored, steps, index);
  runSteps(run, stored, steps);
}

} // namespace corvane
