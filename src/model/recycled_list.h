#pragma once

#include <QList>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvane {

// A list patched a few entries at a time while readers keep the version they were handed (a
// screen its document, an edge layer its nodes). A patch writes into the version before the last
// once no reader holds it any more, first bringing it up to date with what the last patch did
// (the entries it removed, inserted and replaced), so it costs what changed and a pass that moves
// the entries after a removed or inserted one, instead of a copy of every entry; while a reader
// still holds that version, the patch copies the list as any write to a shared list does.
// Readers never see a version they hold change.
template <class T>
class RecycledList {
 public:
  RecycledList() = default;
  explicit RecycledList(QList<T> list) : current_(std::move(list)) {}

  const QList<T>& list() const { return current_; }

  // Makes `list` the current version unless it already is; a list of another shape or origin
  // drops the spare.
  void adopt(const QList<T>& list) {
    if (current_.isSharedWith(list)) return;
    *this = RecycledList(list);
  }

  // The current version with the entry at each `first` replaced by its `second`.
  void replace(std::vector<std::pair<qsizetype, T>> entries) { patch({}, {}, std::move(entries)); }

  // The current version without the entries at `removed` (places in it), then with each of
  // `inserted` put at its `first` (its place in the result; all distinct), then with the entry at
  // each of `replaced`'s places in the result replaced.
  void patch(std::vector<qsizetype> removed, std::vector<std::pair<qsizetype, T>> inserted,
             std::vector<std::pair<qsizetype, T>> replaced) {
    QList<T> next = nextVersion();
    std::sort(removed.begin(), removed.end());
    std::sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    insertedSinceSpare_.clear();
    for (const auto& entry : inserted) insertedSinceSpare_.push_back(entry.first);
    reshape(next, removed, insertedSinceSpare_, [&](size_t k) { return std::move(inserted[k].second); });
    removedFromSpare_ = std::move(removed);
    staleInSpare_.clear();
    for (auto& [at, value] : replaced) {
      next[at] = std::move(value);
      staleInSpare_.push_back(at);
    }
    spare_ = std::exchange(current_, std::move(next));
  }

  // The current version with the entry at each of `places` (distinct) changed where it stands by
  // `change(k, entry)`, k its index in `places`: an entry changed in a few fields is not copied
  // whole first.
  template <class Change>
  void update(std::vector<qsizetype> places, Change&& change) {
    QList<T> next = nextVersion();
    for (size_t k = 0; k < places.size(); ++k) change(k, next[places[k]]);
    insertedSinceSpare_.clear();
    removedFromSpare_.clear();
    staleInSpare_ = std::move(places);
    spare_ = std::exchange(current_, std::move(next));
  }

 private:
  // The list the next version is written into: the spare brought up to date when no reader holds
  // it, else a copy of the current version.
  QList<T> nextVersion() {
    const qsizetype spareReshaped =
        spare_.size() - qsizetype(removedFromSpare_.size()) + qsizetype(insertedSinceSpare_.size());
    if (spareReshaped != current_.size() || !spare_.isDetached()) return current_;
    QList<T> next = std::move(spare_);
    reshape(next, removedFromSpare_, insertedSinceSpare_, [&](size_t k) { return current_.at(insertedSinceSpare_[k]); });
    for (const qsizetype at : staleInSpare_) next[at] = current_.at(at);
    return next;
  }

  // Drops the entries at `removed` (ascending places in `list`), then opens the places
  // `insertedAt` (ascending places in the result) and fills each from `valueAt(k)`, moving every
  // other entry once.
  template <class ValueAt>
  static void reshape(QList<T>& list, const std::vector<qsizetype>& removed, const std::vector<qsizetype>& insertedAt,
                      ValueAt&& valueAt) {
    if (!removed.empty()) {
      qsizetype write = removed.front();
      size_t skip = 0;
      for (qsizetype read = removed.front(); read < list.size(); ++read) {
        if (skip < removed.size() && removed[skip] == read) {
          ++skip;
          continue;
        }
        list[write++] = std::move(list[read]);
      }
      list.resize(write);
    }
    if (insertedAt.empty()) return;
    qsizetype read = list.size() - 1;
    list.resize(list.size() + qsizetype(insertedAt.size()));
    qsizetype write = list.size() - 1;
    for (size_t k = insertedAt.size(); k-- > 0;) {
      while (write > insertedAt[k]) list[write--] = std::move(list[read--]);
      list[write--] = valueAt(k);
    }
  }

  QList<T> current_;
  QList<T> spare_; // the version before the current one
  // What the spare lacks of the current version: the entries the last patch removed (places in
  // the spare), inserted and replaced (places in the current version).
  std::vector<qsizetype> removedFromSpare_;
  std::vector<qsizetype> insertedSinceSpare_;
  std::vector<qsizetype> staleInSpare_;
};

} // namespace corvane
