#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace corvane {

// Rectangles on a uniform grid of square cells, for finding the few nodes that cross a visible
// rectangle or lie under a point without looking at every node. Items are numbered by the
// caller; a higher number is drawn above a lower one.
class SpatialIndex {
 public:
  explicit SpatialIndex(double cellSize = 256) : cellSize_(cellSize) {}

  void clear();
  void insert(int item, const QRectF& rect);

  // Items whose rectangle intersects `area`, ascending (drawing order), each once.
  std::vector<int> query(const QRectF& area) const;
  // The topmost item whose rectangle contains `point`, or -1.
  int itemAt(QPointF point) const;

  const QRectF& rectOf(int item) const { return rects_[size_t(item)]; }
  int size() const { return int(rects_.size()); }

 private:
  struct CellRange {
    int left, top, right, bottom;
  };
  CellRange cellsOf(const QRectF& rect) const;
  static quint64 cellKey(int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); }

  double cellSize_;
  QHash<quint64, std::vector<int>> cells_;
  std::vector<QRectF> rects_;
};

} // namespace corvane
