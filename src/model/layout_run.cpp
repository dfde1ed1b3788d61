#include "model/layout_run.h"

#include <QRectF>

#include <cmath>
#include <limits>

namespace corvane {

namespace {

using layout::siblingGap;

QRectF boxAt(const QPointF& centre, const QSizeF& size) {
  return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

bool overlapsStrictly(const QRectF& a, const QRectF& b) {
  return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// Moves `slot` down until it clears every box grown by the sibling gap, at most one move more
// than there are boxes.
QRectF pushDown(QRectF slot, const std::vector<QRectF>& boxes, qsizetype boxCount) {
  for (qsizetype move = 0; move <= boxCount; ++move) {
    double lowestBottom = -std::numeric_limits<double>::infinity();
    for (const QRectF& box : boxes) {
      if (overlapsStrictly(slot, box.adjusted(-siblingGap, -siblingGap, siblingGap, siblingGap)))
        lowestBottom = std::max(lowestBottom, box.bottom());
    }
    if (std::isinf(lowestBottom)) break;
    slot.moveTop(lowestBottom + siblingGap);
  }
  return slot;
}

void collectPlacedBoxes(const LayoutRun& run, int index, std::vector<QRectF>& boxes) {
  if (const auto& position = run.positions[size_t(index)]) boxes.push_back(boxAt(*position, run.sizeOf(index)));
  for (int child : run.children[size_t(index)]) collectPlacedBoxes(run, child, boxes);
}

QRectF horizontalSpan(double line, double width, int side, double top, double height) {
  const double left = side > 0 ? line : line - width;
  return {left, top, width, height};
}

} // namespace

LayoutRun::LayoutRun(const SheetTree& sheetTree)
    : tree(sheetTree),
      children(size_t(sheetTree.nodes().size())),
      sizes(size_t(sheetTree.nodes().size())),
      subtreeHeights(size_t(sheetTree.nodes().size()), std::numeric_limits<double>::quiet_NaN()),
      positions(size_t(sheetTree.nodes().size())) {}

QSet<QString> analysedNodeIds(const QList<MapNode>& nodes, const QString& rootId) {
  QSet<QString> ids;
  for (const MapNode& node : nodes) {
    if (node.id == rootId || node.nodeType == NodeType::floating) continue;
    const auto key = node.attributeValue(QStringLiteral("cvx.analysisKey"));
    if (key && !key->isEmpty()) ids.insert(node.id);
  }
  return ids;
}

int analysisLeafGridColumns(const LayoutRun& run, const std::vector<int>& children, bool parentAnalysed) {
  if (!parentAnalysed || children.size() < size_t(layout::gridMinimumChildren)) return 1;
  for (int child : children) {
    if (!run.node(child).collapsed && !run.children[size_t(child)].empty()) return 1;
  }
  return int(std::ceil(std::sqrt(double(children.size()))));
}

std::vector<double> gridRowHeights(const LayoutRun& run, const std::vector<int>& children, int columns) {
  std::vector<double> rows;
  for (size_t i = 0; i < children.size(); ++i) {
    const double height = run.sizeOf(children[i]).height();
    if (i % size_t(columns) == 0) {
      rows.push_back(height);
    } else {
      rows.back() = std::max(rows.back(), height);
    }
  }
  return rows;
}

double subtreeHeight(LayoutRun& run, int index) {
  double& memo = run.subtreeHeights[size_t(index)];
  if (!std::isnan(memo)) return memo;
  const std::vector<int>& kids = run.children[size_t(index)];
  const double own = run.sizeOf(index).height();
  if (kids.empty()) return memo = own;
  const int columns = analysisLeafGridColumns(run, kids, run.isAnalysed(index));
  double room = 0;
  if (columns < 2) {
    for (int child : kids) room += subtreeHeight(run, child);
    room += siblingGap * double(kids.size() - 1);
  } else {
    const std::vector<double> rows = gridRowHeights(run, kids, columns);
    for (double row : rows) room += row;
    room += siblingGap * double(rows.size() - 1);
  }
  return memo = std::max(own, room);
}

void layoutSubtreeSide(LayoutRun& run, const StoredPositions& stored, int parent, const std::vector<int>& kids,
                       int side) {
  if (kids.empty()) return;
  const QPointF parentCentre = *run.positions[size_t(parent)];
  const QSizeF parentSize = run.sizeOf(parent);
  const double line = parentCentre.x() + side * (parentSize.width() / 2 + layout::columnGap);

  bool placedInColumn = false;
  double lowestBottomInColumn = -std::numeric_limits<double>::infinity();
  std::vector<int> freeKids;
  for (int child : kids) {
    const auto& position = stored[size_t(child)];
    if (!position) {
      freeKids.push_back(child);
      continue;
    }
    placeNodeAt(run, stored, child, *position);
    const QSizeF size = run.sizeOf(child);
    if (std::abs(position->x() - side * size.width() / 2 - line) < layout::columnTolerance) {
      placedInColumn = true;
      lowestBottomInColumn = std::max(lowestBottomInColumn, position->y() + size.height() / 2);
    }
  }
  std::vector<QRectF> boxes;
  for (int child : kids) {
    if (stored[size_t(child)]) collectPlacedBoxes(run, child, boxes);
  }
  // The free slots join the column's occupied boxes too, but each starts a gap below the one
  // before and only ever moves down, so it can never overlap an earlier one: checking the placed
  // boxes alone gives the same places without the cost growing with the square of the column.
  const qsizetype boxCount = qsizetype(boxes.size() + freeKids.size());

  const int columns = analysisLeafGridColumns(run, kids, run.isAnalysed(parent));
  if (columns < 2 || freeKids.size() < 2) {
    double top = 0;
    if (placedInColumn) {
      top = lowestBottomInColumn + siblingGap;
    } else {
      double total = siblingGap * double(freeKids.size() - 1);
      for (int child : freeKids) total += subtreeHeight(run, child);
      top = parentCentre.y() - total / 2;
    }
    for (int child : freeKids) {
      const QSizeF size = run.sizeOf(child);
      const QRectF slot = pushDown(horizontalSpan(line, size.width(), side, top, subtreeHeight(run, child)), boxes, boxCount);
      const MapNode& node = run.node(child);
      const bool gridBelow =
          !node.collapsed && analysisLeafGridColumns(run, run.children[size_t(child)], run.isAnalysed(child)) >= 2;
      const double centreY = gridBelow ? slot.top() + size.height() / 2 : slot.center().y();
      placeNodeAt(run, stored, child, {line + side * size.width() / 2, centreY});
      top = slot.bottom() + siblingGap;
    }
    return;
  }

  double cellWidth = 0;
  for (int child : freeKids) cellWidth = std::max(cellWidth, run.sizeOf(child).width());
  const std::vector<double> rows = gridRowHeights(run, freeKids, columns);
  const double gridWidth = columns * cellWidth + siblingGap * (columns - 1);
  double gridHeight = siblingGap * double(rows.size() - 1);
  for (double row : rows) gridHeight += row;
  const double gridTop = placedInColumn ? lowestBottomInColumn + siblingGap : parentCentre.y() - parentSize.height() / 2;
  const QRectF grid = pushDown(horizontalSpan(line, gridWidth, side, gridTop, gridHeight), boxes, boxCount);

  double rowTop = grid.top();
  for (size_t i = 0; i < freeKids.size(); ++i) {
    const size_t column = i % size_t(columns);
    const size_t row = i / size_t(columns);
    if (i > 0 && column == 0) rowTop += rows[row - 1] + siblingGap;
    const QSizeF size = run.sizeOf(freeKids[i]);
    const double centreX = line + side * (double(column) * (cellWidth + siblingGap) + size.width() / 2);
    placeNodeAt(run, stored, freeKids[i], {centreX, rowTop + size.height() / 2});
  }
}

void placeNodeAt(LayoutRun& run, const StoredPositions& stored, int index, QPointF point) {
  run.positions[size_t(index)] = point;
  const std::vector<int>& kids = run.children[size_t(index)];
  if (kids.empty() || run.node(index).collapsed) return;
  layoutSubtreeSide(run, stored, index, kids, point.x() >= layout::rootCentre.x() ? 1 : -1);
}

} // namespace corvane
