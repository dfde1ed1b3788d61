#pragma once

#include "view/canvas/parts_runner.h"
#include "view/paint/edge_painter.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace corvane {

// The node centres and boxes an edit of the shown sheet writes into its new edge layer, gathered
// while the edit is patched and then written shard by shard: each shard of the two maps is
// written on its own, so the work of an edit that moves half a sheet of tens of thousands of nodes
// (and, where the shift into the margin changed, moves every other entry) is spread over threads.
// What lands in each entry is what writing it on one thread leaves, bit for bit.
class CentreBoxWrites {
 public:
  // The ids must outlive `writeInto` (the shown sheet's own strings).
  void place(const QString& id, QPointF centre, const QRectF& box);
  void drop(const QString& id);
  // Takes over what `other` gathered, as if gathered here after what this holds, without copying
  // it: writes gathered in parts at once come together.
  void append(CentreBoxWrites&& other);
  size_t size() const { return count_; }

  // Moves every entry of `centres` by `shift` (each box made again around its moved centre, as a
  // box is made) and then writes what was gathered, with `run` taking the shards in parts.
  void writeInto(AnchorMap& centres, BoxMap& boxes, QPointF shift, const PartsRunner& run) const;

 private:
  struct Write {
    const QString* id;
    std::optional<std::pair<QPointF, QRectF>> placed; // none: dropped
  };
  std::array<std::vector<Write>, AnchorMap::shardCount> byShard_;
  std::vector<CentreBoxWrites> joined_; // what `append` took over, none of them with any joined
  size_t count_ = 0;
};

// The box of a node of `size` centred at `centre`, as the canvas files it.
inline QRectF boxAround(QPointF centre, const QSizeF& size) {
  return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace corvane
