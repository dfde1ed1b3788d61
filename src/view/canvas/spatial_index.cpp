#include "view/canvas/spatial_index.h"

#include <algorithm>
#include <cmath>

namespace corvane {

void SpatialIndex::clear() {
  cells_.clear();
  rects_.clear();
}

SpatialIndex::CellRange SpatialIndex::cellsOf(const QRectF& rect) const {
  return {int(std::floor(rect.left() / cellSize_)), int(std::floor(rect.top() / cellSize_)),
          int(std::floor(rect.right() / cellSize_)), int(std::floor(rect.bottom() / cellSize_))};
}

void SpatialIndex::insert(int item, const QRectF& rect) {
  if (size_t(item) >= rects_.size()) rects_.resize(size_t(item) + 1);
  rects_[size_t(item)] = rect;
  const CellRange range = cellsOf(rect);
  for (int x = range.left; x <= range.right; ++x)
    for (int y = range.top; y <= range.bottom; ++y) cells_[cellKey(x, y)].push_back(item);
}

std::vector<int> SpatialIndex::query(const QRectF& area) const {
  std::vector<int> found;
  const CellRange range = cellsOf(area);
  // A huge area (fit on a big sheet) covers more cells than there are items: scan the items.
  const double cellCount = double(range.right - range.left + 1) * double(range.bottom - range.top + 1);
  if (cellCount > double(cells_.size())) {
    for (size_t i = 0; i < rects_.size(); ++i)
      if (rects_[i].intersects(area)) found.push_back(int(i));
    return found;
  }
  for (int x = range.left; x <= range.right; ++x) {
    for (int y = range.top; y <= range.bottom; ++y) {
      const auto cell = cells_.constFind(cellKey(x, y));
      if (cell == cells_.cend()) continue;
      for (int item : *cell)
        if (rects_[size_t(item)].intersects(area)) found.push_back(item);
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

int SpatialIndex::itemAt(QPointF point) const {
  const auto cell =
      cells_.constFind(cellKey(int(std::floor(point.x() / cellSize_)), int(std::floor(point.y() / cellSize_))));
  if (cell == cells_.cend()) return -1;
  int top = -1;
  for (int item : *cell)
    if (item > top && rects_[size_t(item)].contains(point)) top = item;
  return top;
}

} // namespace corvane
