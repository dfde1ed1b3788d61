#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <initializer_list>
#include <utility>

namespace corvane {

// Values by node id, held in shards that are each shared on their own. A copy shares every shard,
// and a write copies only the shard it lands in: an edge layer made from the one before an edit of
// a few nodes (the node centres and boxes of a sheet of tens of thousands) copies a few shards
// instead of every entry, while the earlier layer keeps what it held.
template <class V>
class ShardedById {
 public:
  ShardedById() = default;
  ShardedById(std::initializer_list<std::pair<QString, V>> entries) {
    for (const auto& [id, value] : entries) insert(id, value);
  }

  const V* find(const QString& id) const {
    const Shard& shard = shards_[shardOf(id)];
    const auto found = shard.constFind(id);
    return found == shard.cend() ? nullptr : &*found;
  }
  bool contains(const QString& id) const { return find(id) != nullptr; }
  V value(const QString& id, const V& fallback = V()) const {
    const V* found = find(id);
    return found ? *found : fallback;
  }
  qsizetype size() const { return size_; }

  void insert(const QString& id, const V& value) { size_ += insertIn(shardOf(id), id, value); }
  bool remove(const QString& id) {
    const qsizetype change = removeIn(shardOf(id), id);
    size_ += change;
    return change != 0;
  }

  // The same writes within shard `s` (the one `shardOf(id)` names), returning how the count
  // changed instead of counting it: writes to different shards then touch nothing in common, so
  // they may run on threads at once while nothing else uses the map (so may the walks of one
  // shard below), and the changes are added once all are done (`addToSize`).
  qsizetype insertIn(size_t s, const QString& id, const V& value) {
    Shard& shard = shards_[s];
    const qsizetype before = shard.size();
    // One lookup, and the key copied in only where the id is new: an insert would copy it in and
    // drop the copy where the shard holds it already.
    shard[id] = value;
    return shard.size() - before;
  }
  qsizetype removeIn(size_t s, const QString& id) {
    Shard& shard = shards_[s];
    // Looked for before writing: a write to a shard shared with a copy copies the shard.
    if (!shard.contains(id)) return 0;
    shard.remove(id);
    return -1;
  }
  void addToSize(qsizetype change) { size_ += change; }
  void reserve(qsizetype count) {
    for (Shard& shard : shards_) shard.reserve(count / qsizetype(shardCount) + 1);
  }

  // Calls `visit(id, value)` for every entry, in no particular order.
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (const Shard& shard : shards_)
      for (auto entry = shard.cbegin(); entry != shard.cend(); ++entry) visit(entry.key(), entry.value());
  }
  // The same with each value open to change.
  template <class Visit>
  void forEachValue(Visit&& visit) {
    for (size_t s = 0; s < shardCount; ++s) forEachValueIn(s, visit);
  }
  // The same over the entries of one shard.
  template <class Visit>
  void forEachValueIn(size_t s, Visit&& visit) {
    Shard& shard = shards_[s];
    for (auto entry = shard.begin(); entry != shard.end(); ++entry) visit(entry.key(), entry.value());
  }

  // Calls `visit(id, value, with)` for every entry, each value open to change, with `with` the
  // entry of the same id in `other` (null: it has none). Two maps given the same ids in the same
  // turns (the node centres and boxes of one layer) mostly hold them in the same order, so each
  // entry is paired with the one `other` holds at the same turn of its walk, and looked up only
  // where that one is not of the same id.
  template <class W, class Visit>
  void forEachValueWith(const ShardedById<W>& other, Visit&& visit) {
    for (size_t s = 0; s < shardCount; ++s) forEachValueWithIn(s, other, visit);
  }
  // The same over the entries of one shard.
  template <class W, class Visit>
  void forEachValueWithIn(size_t s, const ShardedById<W>& other, Visit&& visit) {
    const auto& theirs = other.shards_[s];
    auto paired = theirs.cbegin();
    for (auto entry = shards_[s].begin(); entry != shards_[s].end(); ++entry) {
      const QString& id = entry.key();
      const W* with = nullptr;
      if (paired != theirs.cend() && sameId(paired.key(), id)) {
        with = &paired.value();
      } else if (const auto found = theirs.constFind(id); found != theirs.cend()) {
        with = &found.value();
        paired = found;
      }
      visit(id, entry.value(), with);
      if (paired != theirs.cend()) ++paired;
    }
  }

  // Each id lands in the same shard in every map, so equal maps have equal shards.
  bool operator==(const ShardedById& other) const { return size_ == other.size_ && shards_ == other.shards_; }

  static constexpr size_t shardCount = 64;
  // From the id's last two characters, which the lookup in the shard reads anyway: ids differ
  // most at their end (counters, random suffixes).
  static size_t shardOf(const QString& id) {
    const qsizetype n = id.size();
    if (n == 0) return 0;
    const QChar* text = id.constData();
    return (size_t(text[n - 1].unicode()) * 31 + (n > 1 ? size_t(text[n - 2].unicode()) : 0)) % shardCount;
  }

 private:
  template <class W>
  friend class ShardedById;
  using Shard = QHash<QString, V>;
  // Told at once where both share one string, as the ids of one sheet's nodes do.
  static bool sameId(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
  }

  std::array<Shard, shardCount> shards_;
  qsizetype size_ = 0;
};

} // namespace corvane
