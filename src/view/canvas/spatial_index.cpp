#include "view/canvas/spatial_index.h"

#include <algorithm>
#include <cmath>

namespace corvane {

void SpatialIndex::clear() {
  levels_.clear();
  rects_.clear();
  origin_ = {};
}

void SpatialIndex::translate(QPointF shift) { origin_ += shift; }

QRectF SpatialIndex::rectOf(int item) const {
  const QRectF& filed = rects_[size_t(item)];
  return filed.isNull() ? filed : filed.translated(origin_);
}

SpatialIndex::CellRange SpatialIndex::cellsOf(const QRectF& rect, double cellSize) {
  return {int(std::floor(rect.left() / cellSize)), int(std::floor(rect.top() / cellSize)),
          int(std::floor(rect.right() / cellSize)), int(std::floor(rect.bottom() / cellSize))};
}

SpatialIndex::Level& SpatialIndex::levelFor(const QRectF& rect) {
  const double side = std::max(std::abs(rect.width()), std::abs(rect.height()));
  size_t level = 0;
  double cell = cellSize_;
  while (cell < side) {
    cell *= 4;
    ++level;
  }
  while (levels_.size() <= level) levels_.push_back({cellSize_ * std::pow(4.0, double(levels_.size())), {}});
  return levels_[level];
}

void SpatialIndex::insert(int item, const QRectF& placed) {
  if (size_t(item) >= rects_.size()) rects_.resize(size_t(item) + 1);
  const QRectF rect = placed.translated(-origin_);
  rects_[size_t(item)] = rect;
  Level& level = levelFor(rect);
  const CellRange range = cellsOf(rect, level.cellSize);
  for (int x = range.left; x <= range.right; ++x)
    for (int y = range.top; y <= range.bottom; ++y) level.cells[cellKey(x, y)].push_back(item);
}

void SpatialIndex::move(int item, const QRectF& rect) {
  if (rects_[size_t(item)] == rect.translated(-origin_)) return;
  unfile(item);
  insert(item, rect);
}

void SpatialIndex::remove(int item) {
  unfile(item);
  // An empty rectangle meets no area, so a scan of every item passes over it too.
  rects_[size_t(item)] = QRectF();
}

void SpatialIndex::renumber(const std::vector<int>& numberOf, int count) {
  std::vector<QRectF> rects(size_t(std::max(count, 0)));
  for (size_t item = 0; item < rects_.size() && item < numberOf.size(); ++item)
    if (numberOf[item] >= 0) rects[size_t(numberOf[item])] = rects_[item];
  rects_ = std::move(rects);
  for (Level& level : levels_) {
    // The cells left empty are erased after the walk: erasing during it shifts the entries after
    // an erased one back into its place, across the end of the table too, so the walk could meet
    // a cell it already renumbered and number its items twice.
    std::vector<quint64> emptied;
    for (auto cell = level.cells.begin(); cell != level.cells.end(); ++cell) {
      std::vector<int>& items = *cell;
      size_t kept = 0;
      for (const int item : items) {
        const int number = size_t(item) < numberOf.size() ? numberOf[size_t(item)] : -1;
        if (number >= 0) items[kept++] = number;
      }
      items.resize(kept);
      if (items.empty()) emptied.push_back(cell.key());
    }
    for (const quint64 key : emptied) level.cells.remove(key);
  }
}

void SpatialIndex::unfile(int item) {
  const QRectF old = rects_[size_t(item)];
  Level& level = levelFor(old);
  const CellRange range = cellsOf(old, level.cellSize);
  for (int x = range.left; x <= range.right; ++x)
    for (int y = range.top; y <= range.bottom; ++y) {
      const auto cell = level.cells.find(cellKey(x, y));
      if (cell == level.cells.end()) continue;
      std::erase(*cell, item);
      if (cell->empty()) level.cells.erase(cell);
    }
}

qsizetype SpatialIndex::entryCount() const {
  qsizetype count = 0;
  for (const Level& level : levels_)
    for (const auto& cell : level.cells) count += qsizetype(cell.size());
  return count;
}

std::vector<int> SpatialIndex::query(const QRectF& placed) const {
  std::vector<int> found;
  const QRectF area = placed.translated(-origin_);
  // A huge area (fit on a big sheet) covers more cells than there are items: scan the items.
  double cellCount = 0;
  qsizetype filled = 0;
  for (const Level& level : levels_) {
    const CellRange range = cellsOf(area, level.cellSize);
    cellCount += double(range.right - range.left + 1) * double(range.bottom - range.top + 1);
    filled += level.cells.size();
  }
  if (cellCount > double(filled)) {
    for (size_t i = 0; i < rects_.size(); ++i)
      if (rects_[i].intersects(area)) found.push_back(int(i));
    return found;
  }
  for (const Level& level : levels_) {
    const CellRange range = cellsOf(area, level.cellSize);
    for (int x = range.left; x <= range.right; ++x) {
      for (int y = range.top; y <= range.bottom; ++y) {
        const auto cell = level.cells.constFind(cellKey(x, y));
        if (cell == level.cells.cend()) continue;
        for (int item : *cell)
          if (rects_[size_t(item)].intersects(area)) found.push_back(item);
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

int SpatialIndex::itemAt(QPointF placed) const {
  int top = -1;
  const QPointF point = placed - origin_;
  for (const Level& level : levels_) {
    const auto cell = level.cells.constFind(
        cellKey(int(std::floor(point.x() / level.cellSize)), int(std::floor(point.y() / level.cellSize))));
    if (cell == level.cells.cend()) continue;
    for (int item : *cell)
      if (item > top && rects_[size_t(item)].contains(point)) top = item;
  }
  return top;
}

} // namespace corvane
