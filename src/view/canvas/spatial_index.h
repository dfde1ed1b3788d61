#pragma once

#include "view/canvas/parts_runner.h"

#include <QHash>
#include <QPointF>
#include <QRectF>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace corvane {

// Rectangles on grids of square cells, for finding the few nodes that cross a visible rectangle
// or lie under a point without looking at every node. Items are numbered by the caller; a higher
// number is drawn above a lower one.
//
// The grids come in levels, each with cells four times as wide as the one below; a rectangle is
// filed on the lowest level whose cells are at least as large as its longer side, so it sits in
// at most four cells whatever its size: a connector from the root across a sheet of thousands of
// children costs as much to index as a short one.
class SpatialIndex {
 public:
  explicit SpatialIndex(double cellSize = 256) : cellSize_(cellSize) {}

  void clear();
  void insert(int item, const QRectF& rect);
  // Files an item already inserted under its new rectangle instead of the old one.
  void move(int item, const QRectF& rect);
  // `move` of each of `moves` (distinct items), the cells' writes spread over `run`'s parts by
  // shard once there are thousands: a relayout nudges half a large sheet. The index answers as
  // after the moves one by one.
  void moveAll(const std::vector<std::pair<int, QRectF>>& moves, const PartsRunner& run);
  // Takes an inserted item out; its number may be inserted again later.
  void remove(int item);
  // Numbers every item `item` as `numberOf[item]` instead, or takes it out where that is -1; the
  // numbers then run below `count`. The cells hold keys of their own, so only the table from
  // numbers to keys changes and the items taken out are unfiled: a node added near the front of a
  // large sheet does not rewrite every cell.
  void renumber(const std::vector<int>& numberOf, int count);
  // Moves every item by `shift` at once: the cells stay as they are filed and the index answers in
  // coordinates moved by it, so a whole sheet shifted into its margin is not filed anew.
  void translate(QPointF shift);

  // Items whose rectangle intersects `area`, ascending (drawing order), each once.
  std::vector<int> query(const QRectF& area) const;
  // The topmost item whose rectangle contains `point`, or -1.
  int itemAt(QPointF point) const;

  QRectF rectOf(int item) const;
  int size() const { return int(keyOfItem_.size()); }
  // Cell entries over all levels (for tests of the bound above).
  qsizetype entryCount() const;

 private:
  struct CellRange {
    int left, top, right, bottom;
    bool operator==(const CellRange&) const = default;
  };
  using Cells = QHash<quint64, std::vector<int>>;
  // A level's cells in shards by neighbourhood (blocks of four by four cells), each shared on its
  // own: a copy of the index (the connector layer's refile starts from the earlier layer's) shares
  // every shard, and an edit copies only the shards of the cells it writes instead of every cell.
  static constexpr size_t shardCount = 64;
  struct Level {
    double cellSize;
    // Multiplied by instead of dividing: the cell sizes are powers of two times the first, so
    // for the usual power-of-two size the cells are the same, and everything that files or looks
    // up a cell goes through the same product.
    double inverse;
    std::array<Cells, shardCount> shards;
    qsizetype cellCount = 0; // non-empty cells over all shards
  };
  static CellRange cellsOf(const QRectF& rect, const Level& level);
  // Calls `leave(x, y)` for each cell of `was` outside `now`, then `enter(x, y)` for each of `now`
  // outside `was`: on the same level only those change for a moved item (a node a relayout nudges
  // mostly stays in its cells, or crosses into one row or column of new ones).
  template <class Leave, class Enter>
  static void forChangedCells(const CellRange& was, const CellRange& now, Leave&& leave, Enter&& enter) {
    if (was == now) return;
    const auto within = [](const CellRange& range, int x, int y) {
      return x >= range.left && x <= range.right && y >= range.top && y <= range.bottom;
    };
    for (int x = was.left; x <= was.right; ++x)
      for (int y = was.top; y <= was.bottom; ++y)
        if (!within(now, x, y)) leave(x, y);
    for (int x = now.left; x <= now.right; ++x)
      for (int y = now.top; y <= now.bottom; ++y)
        if (!within(was, x, y)) enter(x, y);
  }
  static int cellOf(double coordinate, const Level& level) { return int(std::floor(coordinate * level.inverse)); }
  static quint64 cellKey(int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); }
  static size_t shardOf(int x, int y) { return (quint32(x >> 2) * 31u + quint32(y >> 2)) % shardCount; }
  static const std::vector<int>* cellAt(const Level& level, int x, int y);
  Level& levelFor(const QRectF& rect);
  // The number of the level `levelFor` files the rectangle on.
  size_t levelNumberFor(const QRectF& rect) const;
  void unfile(int key);
  // Takes the key out of the one cell, dropping the cell once empty.
  static void unfileFromCell(Level& level, int x, int y, int key);
  static void fileInCell(Level& level, int x, int y, int key);
  // The same within the cell's shard, returning how the count of non-empty cells changed, so that
  // shards written at once share no count.
  static qsizetype unfileFromCell(Cells& shard, int x, int y, int key);
  static qsizetype fileInCell(Cells& shard, int x, int y, int key);
  // The key filed for the item, given one if it has none.
  int keyFor(int item);
  // Files every key again as the number of its item, once more keys lie unused than are in use.
  void compactKeys();

  double cellSize_;
  std::vector<Level> levels_;
  // Where the filed coordinates stand in the caller's: items are filed and kept at their
  // rectangles less this.
  QPointF origin_;
  // By key: the filed rectangle (empty for an item taken out) and the item it stands for (-1:
  // unused since a renumbering dropped it). The cells hold keys.
  std::vector<QRectF> rects_;
  std::vector<int> itemOfKey_;
  // By item: its key, -1 for a number never filled.
  std::vector<int> keyOfItem_;
  qsizetype unusedKeys_ = 0;
};

} // namespace corvane
