/*
 * Files rectangles in hashed grid cells and answers area and point queries from them. Cells hold
 * keys rather than item numbers; one table leads from item to key, another from key back to item,
 * and a third holds each key's rectangle, so renumbering leaves the cells of kept items alone.
 * Rectangles are stored less a common origin, which is taken off whatever comes in and added to
 * what goes out. The stored rectangle is also the record of which cells hold a key, so it must
 * change together with them.
 */
#include "view/canvas/spatial_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace corvane {

void SpatialIndex::clear() {
  levels_.clear();
  rects_.clear();
  itemOfKey_.clear();
  keyOfItem_.clear();
  unusedKeys_ = 0;
  origin_ = {};
}

void SpatialIndex::translate(QPointF shift) { origin_ += shift; }

// The null rectangle of a removed item is returned untranslated, so that it does not pick up the
// origin as a position.
QRectF SpatialIndex::rectOf(int item) const {
  const int key = keyOfItem_[size_t(item)];
  if (key < 0) return {};
  const QRectF& filed = rects_[size_t(key)];
  return filed.isNull() ? filed : filed.translated(origin_);
}

// A new key is the next index of the rectangle table, and both tables by key grow together so that
// they stay parallel.
int SpatialIndex::keyFor(int item) {
  if (size_t(item) >= keyOfItem_.size()) keyOfItem_.resize(size_t(item) + 1, -1);
  int& key = keyOfItem_[size_t(item)];
  if (key < 0) {
    key = int(rects_.size());
    rects_.emplace_back();
    itemOfKey_.push_back(item);
  }
  return key;
}

// Both ends are inclusive. With cells of 256, a span from 200 to 300 covers cells 0 and 1, and one
// starting at -10 begins in cell -1, because the division rounds down.
SpatialIndex::CellRange SpatialIndex::cellsOf(const QRectF& rect, const Level& level) {
  return {cellOf(rect.left(), level), cellOf(rect.top(), level), cellOf(rect.right(), level),
          cellOf(rect.bottom(), level)};
}

// With a first cell size of 256, a longer side of 256 stays on level 0, 300 goes to level 1 (1024)
// and 1025 to level 2 (4096).
size_t SpatialIndex::levelNumberFor(const QRectF& rect) const {
  const double side = std::max(std::abs(rect.width()), std::abs(rect.height()));
  size_t level = 0;
  double cell = cellSize_;
  while (cell < side) {
    cell *= 4;
    ++level;
  }
  return level;
}

// Adding levels can reallocate the vector, so a reference to a level must not be kept across this
// call.
SpatialIndex::Level& SpatialIndex::levelFor(const QRectF& rect) {
  const size_t level = levelNumberFor(rect);
  while (levels_.size() <= level) {
    const double size = cellSize_ * std::pow(4.0, double(levels_.size()));
    levels_.push_back({size, 1 / size, {}, 0});
  }
  return levels_[level];
}

const std::vector<int>* SpatialIndex::cellAt(const Level& level, int x, int y) {
  const Cells& shard = level.shards[shardOf(x, y)];
  const auto cell = shard.constFind(cellKey(x, y));
  return cell == shard.cend() ? nullptr : &*cell;
}

void SpatialIndex::fileInCell(Level& level, int x, int y, int key) {
  level.cellCount += fileInCell(level.shards[shardOf(x, y)], x, y, key);
}

void SpatialIndex::unfileFromCell(Level& level, int x, int y, int key) {
  level.cellCount += unfileFromCell(level.shards[shardOf(x, y)], x, y, key);
}

// Returns 1 when the write created the cell, otherwise 0. Duplicates are not looked for: a key
// must be filed once per cell.
qsizetype SpatialIndex::fileInCell(Cells& shard, int x, int y, int key) {
  const qsizetype before = shard.size();
  shard[cellKey(x, y)].push_back(key);
  return shard.size() - before;
}

qsizetype SpatialIndex::unfileFromCell(Cells& shard, int x, int y, int key) {
  // Looked for before writing where the shard is shared: a write to a shard shared with a copy
  // copies the shard.
  if (!shard.isDetached() && !std::as_const(shard).contains(cellKey(x, y))) return 0;
  const auto cell = shard.find(cellKey(x, y));
  if (cell == shard.end()) return 0;
  std::erase(*cell, key);
  // Only a cell left empty is erased and counted as -1, which keeps the count of non-empty cells
  // exact for the choice made in `query`.
  if (!cell->empty()) return 0;
  shard.erase(cell);
  return -1;
}

// Earlier entries of the item are not taken out here, so an item that is still filed has to go
// through `move`.
void SpatialIndex::insert(int item, const QRectF& placed) {
  const int key = keyFor(item);
  const QRectF rect = placed.translated(-origin_);
  rects_[size_t(key)] = rect;
  Level& level = levelFor(rect);
  const CellRange range = cellsOf(rect, level);
  for (int x = range.left; x <= range.right; ++x)
    for (int y = range.top; y <= range.bottom; ++y) fileInCell(level, x, y, key);
}

void SpatialIndex::move(int item, const QRectF& rect) {
  const int key = keyOfItem_[size_t(item)];
  if (key < 0) return insert(item, rect);
  QRectF& filed = rects_[size_t(key)];
  const QRectF moved = rect.translated(-origin_);
  if (filed == moved) return;
  // A removed item's empty rectangle is filed nowhere.
  if (filed.isNull()) return insert(item, rect);
  // Cell coordinates mean something only within one level, so a change of level takes the key out
  // of all its old cells and files it afresh.
  const size_t levelNumber = levelNumberFor(filed);
  if (levelNumber != levelNumberFor(moved) || levelNumber >= levels_.size()) {
    unfile(key);
    return insert(item, rect);
  }
  Level& level = levels_[levelNumber];
  // Both ranges are worked out before the stored rectangle is overwritten, since the old one is
  // needed to find the cells to leave.
  const CellRange was = cellsOf(filed, level);
  const CellRange now = cellsOf(moved, level);
  filed = moved;
  forChangedCells(
      was, now, [&](int x, int y) { unfileFromCell(level, x, y, key); },
      [&](int x, int y) { fileInCell(level, x, y, key); });
}

void SpatialIndex::moveAll(const std::vector<std::pair<int, QRectF>>& moves, const PartsRunner& run) {
  // A part for every few thousand moves: below that a thread's wake costs more than it spares.
  constexpr size_t movesPerPart = 4096;
  // 10000 moves make 10000 / 4096 + 1 = 3 parts; more than one part per shard would leave some
  // with nothing to write.
  const int parts = int(std::min<size_t>(shardCount, moves.size() / movesPerPart + 1));
  if (parts <= 1 || !run) {
    for (const auto& [item, rect] : moves) move(item, rect);
    return;
  }
  // First each part takes its share of the moves: a move that keeps its level writes its filed
  // rectangle (each item has a key of its own) and notes the cells it leaves and enters by shard;
  // any other is left for `move` after. Then each part writes the cells of its shards.
  struct CellWrite {
    size_t level;
    int x, y, key;
    bool files;
  };
  std::vector<std::array<std::vector<CellWrite>, shardCount>> writes(static_cast<size_t>(parts));
  std::vector<std::vector<std::pair<int, QRectF>>> left(static_cast<size_t>(parts));
  // While the parts run, the key table and levels are only read, and each part writes its own
  // lists and the rectangles of its own items. This is why the items must be distinct.
  run(parts, [&](int part) {
    const size_t first = moves.size() * size_t(part) / size_t(parts);
    const size_t end = moves.size() * size_t(part + 1) / size_t(parts);
    auto& mine = writes[size_t(part)];
    for (size_t m = first; m < end; ++m) {
      const auto& [item, rect] = moves[m];
      const int key = keyOfItem_[size_t(item)];
      // Giving out a key would grow tables the other parts are reading, so it waits for the serial
      // end.
      if (key < 0) {
        left[size_t(part)].push_back(moves[m]);
        continue;
      }
      QRectF& filed = rects_[size_t(key)];
      const QRectF moved = rect.translated(-origin_);
      if (filed == moved) continue;
      // A removed item gets a level number past the end, which the next test sends to the serial
      // moves.
      const size_t levelNumber = filed.isNull() ? levels_.size() : levelNumberFor(filed);
      if (levelNumber >= levels_.size() || levelNumber != levelNumberFor(moved)) {
        left[size_t(part)].push_back(moves[m]);
        continue;
      }
      const Level& level = levels_[levelNumber];
      const CellRange was = cellsOf(filed, level);
      const CellRange now = cellsOf(moved, level);
      filed = moved;
      forChangedCells(
          was, now, [&](int x, int y) { mine[shardOf(x, y)].push_back({levelNumber, x, y, key, false}); },
          [&](int x, int y) { mine[shardOf(x, y)].push_back({levelNumber, x, y, key, true}); });
    }
  });
  // Per part, how each level's count of non-empty cells changed.
  std::vector<std::vector<qsizetype>> counted(size_t(parts), std::vector<qsizetype>(levels_.size(), 0));
  run(parts, [&](int part) {
    std::vector<qsizetype>& count = counted[size_t(part)];
    // With 3 parts, part 1 takes shards 1, 4, 7 and so on, so no shard has two writers and no lock
    // is needed.
    for (size_t s = size_t(part); s < shardCount; s += size_t(parts))
      for (const auto& fromPart : writes)
        for (const CellWrite& write : fromPart[s]) {
          Cells& shard = levels_[write.level].shards[s];
          count[write.level] += write.files ? fileInCell(shard, write.x, write.y, write.key)
                                            : unfileFromCell(shard, write.x, write.y, write.key);
        }
  });
  // The counts are summed on the calling thread once the parts are done. The moves left over
  // follow one by one, as they may add keys or levels.
  for (const auto& count : counted)
    for (size_t level = 0; level < count.size(); ++level) levels_[level].cellCount += count[level];
  for (const auto& moved : left)
    for (const auto& [item, rect] : moved) move(item, rect);
}

// The item keeps its key, so inserting the number again reuses it.
void SpatialIndex::remove(int item) {
  const int key = keyOfItem_[size_t(item)];
  if (key < 0) return;
  unfile(key);
  // An empty rectangle meets no area, so a scan of every item passes over it too.
  rects_[size_t(key)] = QRectF();
}

// Numbers in `numberOf` must be distinct and below `count`. With {0, 2, -1} and a count of 3, item
// 1 answers as 2, item 2 is taken out, and number 1 has no key until something is inserted under
// it.
void SpatialIndex::renumber(const std::vector<int>& numberOf, int count) {
  std::vector<int> keyOfItem(size_t(std::max(count, 0)), -1);
  for (size_t item = 0; item < keyOfItem_.size(); ++item) {
    const int key = keyOfItem_[item];
    if (key < 0) continue;
    const int number = item < numberOf.size() ? numberOf[item] : -1;
    if (number >= 0) {
      keyOfItem[size_t(number)] = key;
      itemOfKey_[size_t(key)] = number;
      continue;
    }
    // Unfiling reads the rectangle, so it comes before the reset; a null one is filed nowhere.
    if (!rects_[size_t(key)].isNull()) unfile(key);
    rects_[size_t(key)] = QRectF();
    itemOfKey_[size_t(key)] = -1;
    ++unusedKeys_;
  }
  keyOfItem_ = std::move(keyOfItem);
  // Dropped keys still take room in the tables and time in a full scan, so they are cleared once
  // they outnumber the items.
  if (unusedKeys_ > qsizetype(keyOfItem_.size())) compactKeys();
}

// The cells are rewritten while the old key-to-item table still stands, and only then is that
// table reset. Numbers without a key gain one with a null rectangle, filed nowhere.
void SpatialIndex::compactKeys() {
  // Each item's key becomes its own number; a key's new value is read from the item it stands for.
  std::vector<QRectF> rects(keyOfItem_.size());
  for (size_t item = 0; item < keyOfItem_.size(); ++item)
    if (keyOfItem_[item] >= 0) rects[item] = rects_[size_t(keyOfItem_[item])];
  for (Level& level : levels_)
    for (Cells& shard : level.shards)
      for (auto cell = shard.begin(); cell != shard.end(); ++cell)
        for (int& key : *cell) key = itemOfKey_[size_t(key)];
  rects_ = std::move(rects);
  itemOfKey_.resize(keyOfItem_.size());
  for (size_t item = 0; item < keyOfItem_.size(); ++item) {
    itemOfKey_[item] = int(item);
    keyOfItem_[item] = int(item);
  }
  unusedKeys_ = 0;
}

// Finds the cells from the stored rectangle, so it must run before that is replaced.
void SpatialIndex::unfile(int key) {
  const QRectF old = rects_[size_t(key)];
  Level& level = levelFor(old);
  const CellRange range = cellsOf(old, level);
  for (int x = range.left; x <= range.right; ++x)
    for (int y = range.top; y <= range.bottom; ++y) unfileFromCell(level, x, y, key);
}

qsizetype SpatialIndex::entryCount() const {
  qsizetype count = 0;
  for (const Level& level : levels_)
    for (const Cells& shard : level.shards)
      for (const auto& cell : shard) count += qsizetype(cell.size());
  return count;
}

std::vector<int> SpatialIndex::query(const QRectF& placed) const {
  std::vector<int> found;
  const QRectF area = placed.translated(-origin_);
  // A huge area (fit on a big sheet) covers more cells than there are items: scan the items.
  double cellCount = 0;
  qsizetype filled = 0;
  for (const Level& level : levels_) {
    const CellRange range = cellsOf(area, level);
    cellCount += double(range.right - range.left + 1) * double(range.bottom - range.top + 1);
    filled += level.cellCount;
  }
  // An area over 10 by 8 cells of a single level with 50 of them filled gives 80 against 50, so
  // the rectangles are scanned instead.
  if (cellCount > double(filled)) {
    for (size_t key = 0; key < rects_.size(); ++key)
      if (rects_[key].intersects(area)) found.push_back(itemOfKey_[key]);
    // Keys do not follow item order after a renumbering, so even the scan has to sort.
    std::sort(found.begin(), found.end());
    return found;
  }
  for (const Level& level : levels_) {
    const CellRange range = cellsOf(area, level);
    for (int x = range.left; x <= range.right; ++x) {
      for (int y = range.top; y <= range.bottom; ++y) {
        const std::vector<int>* cell = cellAt(level, x, y);
        if (!cell) continue;
        for (int key : *cell)
          if (rects_[size_t(key)].intersects(area)) found.push_back(itemOfKey_[size_t(key)]);
      }
    }
  }
  // A rectangle across four cells can be found four times; sorting brings the repeats together for
  // `unique`.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// One cell per level is enough, because a rectangle is filed in every cell it reaches. All levels
// are looked at, since an item's level says nothing about its drawing order.
int SpatialIndex::itemAt(QPointF placed) const {
  int top = -1;
  const QPointF point = placed - origin_;
  for (const Level& level : levels_) {
    const std::vector<int>* cell =
        cellAt(level, cellOf(point.x(), level), cellOf(point.y(), level));
    if (!cell) continue;
    for (int key : *cell)
      if (itemOfKey_[size_t(key)] > top && rects_[size_t(key)].contains(point)) top = itemOfKey_[size_t(key)];
  }
  return top;
}

} // namespace corvane
