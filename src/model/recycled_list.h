#pragma once

#include <QList>

#include <utility>
#include <vector>

namespace corvane {

// A list patched a few entries at a time while readers keep the version they were handed (a
// screen its document, an edge layer its nodes). A patch writes into the version before the last
// once no reader holds it any more, first bringing up to date the entries the last patch replaced,
// so it costs what changed instead of a copy of every entry; while a reader still holds that
// version, the patch copies the list as any write to a shared list does. Readers never see a
// version they hold change.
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
  void replace(std::vector<std::pair<qsizetype, T>> entries) {
    QList<T> next;
    if (spare_.size() == current_.size() && spare_.isDetached()) {
      next = std::move(spare_);
      for (const qsizetype at : staleInSpare_) next[at] = current_.at(at);
    } else {
      next = current_;
    }
    staleInSpare_.clear();
    for (auto& [at, value] : entries) {
      next[at] = std::move(value);
      staleInSpare_.push_back(at);
    }
    spare_ = std::exchange(current_, std::move(next));
  }

 private:
  QList<T> current_;
  QList<T> spare_; // the version before the current one
  std::vector<qsizetype> staleInSpare_; // where the spare holds older entries than the current one
};

} // namespace corvane
