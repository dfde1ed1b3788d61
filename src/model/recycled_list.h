#pragma once

#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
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

  // `adopt`, with `spare` (a copy of `list` in storage of its own, which no reader holds) as the
  // version the next patch writes into, so that patch moves entries instead of copying every one.
  // A spare that is shared or of another length is dropped.
  void adopt(const QList<T>& list, QList<T> spare) {
    if (current_.isSharedWith(list)) return;
    *this = RecycledList(list);
    if (spare.size() == list.size() && spare.isDetached() && !spare.isSharedWith(list)) spare_ = std::move(spare);
  }

  // The current version with the entry at each `first` replaced by its `second`.
  void replace(std::vector<std::pair<qsizetype, T>> entries) { patch({}, {}, std::move(entries)); }

  // The current version without the entries at `removed` (places in it), then with each of
  // `inserted` put at its `first` (its place in the result; all distinct), then with the entry at
  // each of `replaced`'s places in the result replaced.
  void patch(std::vector<qsizetype> removed, std::vector<std::pair<qsizetype, T>> inserted,
             std::vector<std::pair<qsizetype, T>> replaced) {
    patch(std::move(removed), std::move(inserted), std::move(replaced), {}, [](size_t, T&) {});
  }

  // `patch`, with the entry at each of `changed` (places in the result, distinct and neither
  // inserted nor replaced) then changed where it stands by `change(k, entry)`, k its index in
  // `changed`: a realign moves thousands of nodes in a field or two, and handing each in as a
  // whole new entry cost copies of them all.
  template <class Change>
  void patch(std::vector<qsizetype> removed, std::vector<std::pair<qsizetype, T>> inserted,
             std::vector<std::pair<qsizetype, T>> replaced, std::vector<qsizetype> changed, Change&& change) {
    std::sort(removed.begin(), removed.end());
    std::sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<qsizetype> insertedAt;
    insertedAt.reserve(inserted.size());
    for (const auto& entry : inserted) insertedAt.push_back(entry.first);
    QList<T> next;
    if (spareIsFree()) {
      next = std::move(spare_);
      std::vector<qsizetype> overwritten;
      overwritten.reserve(replaced.size());
      for (const auto& entry : replaced) overwritten.push_back(entry.first);
      std::sort(overwritten.begin(), overwritten.end());
      catchUpAndReshape(next, removed, insertedAt, inserted, overwritten);
    } else {
      next = current_;
      reshape(next, removed, insertedAt, [&](size_t k) { return std::move(inserted[k].second); });
    }
    insertedSinceSpare_ = std::move(insertedAt);
    removedFromSpare_ = std::move(removed);
    staleInSpare_.clear();
    staleInSpare_.reserve(replaced.size() + changed.size());
    for (auto& [at, value] : replaced) {
      next[at] = std::move(value);
      staleInSpare_.push_back(at);
    }
    for (size_t k = 0; k < changed.size(); ++k) {
      change(k, next[changed[k]]);
      staleInSpare_.push_back(changed[k]);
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
  // Whether the spare can be written into: no reader holds it and it is the version the last
  // patch or update started from.
  bool spareIsFree() const {
    const qsizetype spareReshaped =
        spare_.size() - qsizetype(removedFromSpare_.size()) + qsizetype(insertedSinceSpare_.size());
    return spareReshaped == current_.size() && spare_.isDetached();
  }

  // The list the next version is written into: the spare brought up to date when no reader holds
  // it, else a copy of the current version.
  QList<T> nextVersion() {
    if (!spareIsFree()) return current_;
    QList<T> next = std::move(spare_);
    reshape(next, removedFromSpare_, insertedSinceSpare_, [&](size_t k) { return current_.at(insertedSinceSpare_[k]); });
    for (const qsizetype at : staleInSpare_) next[at] = current_.at(at);
    return next;
  }

  // Turns the spare `list` into the current version reshaped by `removed` and `insertedAt` (as
  // `patch` takes them) in one reshape: catching the spare up first and reshaping it after would
  // move every entry past the edited places twice, and a run of added or deleted nodes on a large
  // sheet is most of its time in those moves. The entries the last patch inserted or replaced are
  // copied from the current version, as catching up copies them, but for those this patch
  // replaces anyway at `overwritten` (ascending places in the result): a realign under the root
  // of a flat sheet replaces nearly every entry, edit after edit.
  void catchUpAndReshape(QList<T>& list, const std::vector<qsizetype>& removed, const std::vector<qsizetype>& insertedAt,
                         std::vector<std::pair<qsizetype, T>>& inserted, const std::vector<qsizetype>& overwritten) const {
    const auto contains = [](const std::vector<qsizetype>& sorted, qsizetype at) {
      return std::binary_search(sorted.begin(), sorted.end(), at);
    };
    // The place an entry of the current version that stays takes in the result, and the place in
    // the spare of one the spare holds.
    const auto placeInResult = [&](qsizetype at) {
      return placeSkipping(at - countBelow(removed, at), insertedAt);
    };
    const auto placeInSpare = [&](qsizetype at) {
      return placeSkipping(at - countBelow(insertedSinceSpare_, at), removedFromSpare_);
    };
    std::vector<qsizetype> composedRemoved = removedFromSpare_;
    for (const qsizetype at : removed)
      if (!contains(insertedSinceSpare_, at)) composedRemoved.push_back(placeInSpare(at));
    std::sort(composedRemoved.begin(), composedRemoved.end());
    // Per opened place, ascending: the patch's own entry (its index in `inserted`), or an entry the
    // last patch inserted (-1 - its place in the current version).
    std::vector<std::pair<qsizetype, qsizetype>> opened;
    opened.reserve(insertedAt.size() + insertedSinceSpare_.size());
    for (size_t k = 0; k < insertedAt.size(); ++k) opened.emplace_back(insertedAt[k], qsizetype(k));
    for (const qsizetype at : insertedSinceSpare_)
      if (!contains(removed, at)) opened.emplace_back(placeInResult(at), -1 - at);
    std::sort(opened.begin(), opened.end());
    std::vector<qsizetype> composedInserted;
    composedInserted.reserve(opened.size());
    for (const auto& entry : opened) composedInserted.push_back(entry.first);
    reshape(list, composedRemoved, composedInserted, [&](size_t k) {
      const qsizetype source = opened[k].second;
      return source >= 0 ? std::move(inserted[size_t(source)].second) : current_.at(-1 - source);
    });
    for (const qsizetype at : staleInSpare_) {
      if (contains(insertedSinceSpare_, at) || contains(removed, at)) continue;
      const qsizetype place = placeInResult(at);
      if (!contains(overwritten, place)) list[place] = current_.at(at);
    }
  }

  // How many of the ascending places `sorted` lie below `at`.
  static qsizetype countBelow(const std::vector<qsizetype>& sorted, qsizetype at) {
    return std::lower_bound(sorted.begin(), sorted.end(), at) - sorted.begin();
  }

  // The `k`th place (from 0) of a list that is not one of the ascending places `skipped`. The
  // places passed are those with `skipped[j] - j <= k`, a prefix since that difference never falls
  // (the places ascend and are distinct), so a search finds them: a large edit composed with the one
  // before stays in proportion to its size.
  static qsizetype placeSkipping(qsizetype k, const std::vector<qsizetype>& skipped) {
    qsizetype passed = 0;
    qsizetype beyond = qsizetype(skipped.size());
    while (passed < beyond) {
      const qsizetype middle = passed + (beyond - passed) / 2;
      if (skipped[size_t(middle)] - middle <= k)
        passed = middle + 1;
      else
        beyond = middle;
    }
    return k + passed;
  }

  // Drops the entries at `removed` (ascending places in `list`), then opens the places
  // `insertedAt` (ascending places in the result) and fills each from `valueAt(k)`. The entries
  // that stay are relocated in blocks, as QList itself moves relocatable entries, instead of
  // being moved one at a time: a node is large, and an edit near the front of a long list would
  // otherwise cost a move of every node after it.
  template <class ValueAt>
  static void reshape(QList<T>& list, const std::vector<qsizetype>& removed, const std::vector<qsizetype>& insertedAt,
                      ValueAt&& valueAt) {
    static_assert(QTypeInfo<T>::isRelocatable, "entries are relocated with memmove");
    if (!removed.empty()) removeEntries(list, removed);
    if (!insertedAt.empty()) insertEntries(list, insertedAt, std::forward<ValueAt>(valueAt));
  }

  // Drops the entries at `removed` (ascending places). Either the entries after the first removed
  // one move towards the front, or those before the last removed one move towards the back and the
  // list then starts further into its storage, whichever are fewer: an edit in the first half of a
  // long list moves what lies before it.
  static void removeEntries(QList<T>& list, const std::vector<qsizetype>& removed) {
    const size_t count = removed.size();
    const qsizetype size = list.size();
    std::byte* at = bytesOf(list.data());
    // The removed entries are relocated out of the way and destroyed once the others stand.
    std::unique_ptr<std::byte[]> held(new std::byte[count * sizeof(T)]);
    for (size_t k = 0; k < count; ++k) std::memcpy(held.get() + k * sizeof(T), at + removed[k] * sizeof(T), sizeof(T));
    const qsizetype keptBefore = removed.back() + 1 - qsizetype(count);
    const qsizetype keptAfter = size - removed.front() - qsizetype(count);
    if (keptAfter <= keptBefore) {
      qsizetype write = removed.front();
      for (size_t k = 0; k < count; ++k) {
        const qsizetype from = removed[k] + 1;
        const qsizetype to = k + 1 < count ? removed[k + 1] : size;
        std::memmove(at + write * sizeof(T), at + from * sizeof(T), size_t(to - from) * sizeof(T));
        write += to - from;
      }
      // Behind the ones that stay, where the shrink destroys them.
      std::memcpy(at + write * sizeof(T), held.get(), count * sizeof(T));
      list.resize(write);
      return;
    }
    qsizetype write = removed.back() + 1;
    for (size_t k = count; k-- > 0;) {
      const qsizetype from = k > 0 ? removed[k - 1] + 1 : 0;
      const qsizetype to = removed[k];
      write -= to - from;
      std::memmove(at + write * sizeof(T), at + from * sizeof(T), size_t(to - from) * sizeof(T));
    }
    // The first `count` places are free now: the removed entries go there, and QList erases the
    // entries at its front by starting after them.
    std::memcpy(at, held.get(), count * sizeof(T));
    list.remove(0, qsizetype(count));
  }

  // Opens the places `insertedAt` (ascending places in the result) and fills each from
  // `valueAt(k)`. The list grows by default entries, which are relocated into the opened places
  // and then assigned: should a value throw, the list still holds only whole entries. Where fewer
  // entries stand before the last opened place than from the first one on, it grows at its front,
  // into the room QList keeps there for prepends, and the entries before the opened places move
  // towards the front; else it grows at its end and the entries after them move towards the back.
  // Where QList has no room at the front it makes some, half of what it grows by, in fresh storage
  // (a move of every entry, once for many inserts).
  template <class ValueAt>
  static void insertEntries(QList<T>& list, const std::vector<qsizetype>& insertedAt, ValueAt&& valueAt) {
    const size_t count = insertedAt.size();
    const qsizetype size = list.size();
    std::unique_ptr<std::byte[]> held(new std::byte[count * sizeof(T)]);
    if (insertedAt.back() - qsizetype(count - 1) < size - insertedAt.front()) {
      for (size_t k = 0; k < count; ++k) list.emplaceFront();
      std::byte* start = bytesOf(list.data());
      std::byte* at = start + count * sizeof(T); // the entries as they were
      std::memcpy(held.get(), start, count * sizeof(T));
      for (size_t k = 0; k < count; ++k) {
        const qsizetype from = k > 0 ? insertedAt[k - 1] - qsizetype(k - 1) : 0;
        const qsizetype to = insertedAt[k] - qsizetype(k);
        std::memmove(start + (from + qsizetype(k)) * sizeof(T), at + from * sizeof(T), size_t(to - from) * sizeof(T));
        std::memcpy(start + insertedAt[k] * sizeof(T), held.get() + k * sizeof(T), sizeof(T));
      }
    } else {
      qsizetype read = size;
      list.resize(read + qsizetype(count));
      std::byte* at = bytesOf(list.data());
      std::memcpy(held.get(), at + read * sizeof(T), count * sizeof(T));
      for (size_t k = count; k-- > 0;) {
        const qsizetype from = insertedAt[k] - qsizetype(k);
        std::memmove(at + (insertedAt[k] + 1) * sizeof(T), at + from * sizeof(T), size_t(read - from) * sizeof(T));
        std::memcpy(at + insertedAt[k] * sizeof(T), held.get() + k * sizeof(T), sizeof(T));
        read = from;
      }
    }
    for (size_t k = 0; k < count; ++k) list[insertedAt[k]] = valueAt(k);
  }

  static std::byte* bytesOf(T* entries) { return reinterpret_cast<std::byte*>(static_cast<void*>(entries)); }

  QList<T> current_;
  QList<T> spare_; // the version before the current one
  // What the spare lacks of the current version: the entries the last patch removed (places in
  // the spare), inserted and replaced (places in the current version).
  std::vector<qsizetype> removedFromSpare_;
  std::vector<qsizetype> insertedSinceSpare_;
  std::vector<qsizetype> staleInSpare_;
};

} // namespace corvane
