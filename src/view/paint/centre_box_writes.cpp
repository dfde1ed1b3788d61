#include "view/paint/centre_box_writes.h"

#include <algorithm>
#include <utility>

namespace corvane {

void CentreBoxWrites::place(const QString& id, QPointF centre, const QRectF& box) {
  byShard_[AnchorMap::shardOf(id)].push_back({&id, std::pair(centre, box)});
  ++count_;
}

void CentreBoxWrites::drop(const QString& id) {
  byShard_[AnchorMap::shardOf(id)].push_back({&id, std::nullopt});
  ++count_;
}

void CentreBoxWrites::append(CentreBoxWrites&& other) {
  count_ += std::exchange(other.count_, 0);
  // In the order gathered, so that a later write of an id still wins.
  std::vector<CentreBoxWrites> more = std::exchange(other.joined_, {});
  joined_.push_back(std::move(other));
  for (CentreBoxWrites& next : more) joined_.push_back(std::move(next));
}

void CentreBoxWrites::writeInto(AnchorMap& centres, BoxMap& boxes, QPointF shift, const PartsRunner& run) const {
  // A part for every few thousand entries touched: below that a thread's wake costs more than it spares.
  constexpr size_t entriesPerPart = 4096;
  const size_t touched = count_ + (shift.isNull() ? 0 : size_t(centres.size()));
  const int parts = int(std::min<size_t>(AnchorMap::shardCount, touched / entriesPerPart + 1));
  // Per part, how the count of each map changed.
  std::vector<std::pair<qsizetype, qsizetype>> counted(size_t(std::max(parts, 1)));
  const auto writeShard = [&](size_t s, std::pair<qsizetype, qsizetype>& count) {
    if (!shift.isNull()) {
      centres.forEachValueIn(s, [&](const QString&, QPointF& centre) { centre += shift; });
      // Each box again from its moved centre, as a box is made: moving its corner instead could
      // round differently.
      boxes.forEachValueWithIn(s, centres, [](const QString&, QRectF& box, const QPointF* centre) {
        box = boxAround(centre ? *centre : QPointF(), box.size());
      });
    }
    const auto write = [&](const CentreBoxWrites& gathered) {
      for (const Write& write : gathered.byShard_[s]) {
        if (write.placed) {
          count.first += centres.insertIn(s, *write.id, write.placed->first);
          count.second += boxes.insertIn(s, *write.id, write.placed->second);
        } else {
          count.first += centres.removeIn(s, *write.id);
          count.second += boxes.removeIn(s, *write.id);
        }
      }
    };
    write(*this);
    for (const CentreBoxWrites& gathered : joined_) write(gathered);
  };
  if (parts <= 1) {
    for (size_t s = 0; s < AnchorMap::shardCount; ++s) writeShard(s, counted[0]);
  } else {
    run(parts, [&](int part) {
      for (size_t s = size_t(part); s < AnchorMap::shardCount; s += size_t(parts)) writeShard(s, counted[size_t(part)]);
    });
  }
  for (const auto& [centresAdded, boxesAdded] : counted) {
    centres.addToSize(centresAdded);
    boxes.addToSize(boxesAdded);
  }
}

} // namespace corvane
