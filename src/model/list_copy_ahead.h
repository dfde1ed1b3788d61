#pragma once

#include "model/release_off_thread.h"

#include <QList>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace corvane {

// A copy of a list made on a worker thread ahead of the write that needs one: the first patch of
// a large sheet after it is shown would otherwise copy every node (mostly faulting in fresh pages)
// while the user waits for the frame. The copy is handed over only for the list it was made of.
// With `Table`, the same worker also builds what `build` makes of the list (the first patch of a
// map's list also files every node's place), handed over with the copy.
template <class T, class Table = std::monostate>
class ListCopyAhead {
 public:
  using Build = std::function<Table(const QList<T>&)>;

  explicit ListCopyAhead(Build build = {}) : build_(std::move(build)) {}
  ListCopyAhead(const ListCopyAhead&) = delete;
  ListCopyAhead& operator=(const ListCopyAhead&) = delete;
  ~ListCopyAhead() { drop(); }

  // Starts copying `list` (its entries, into storage of their own), dropping any earlier copy.
  void start(const QList<T>& list) {
    drop();
    source_ = list;
    auto state = std::make_shared<State>();
    state_ = state;
    QThreadPool::globalInstance()->start([state, list, build = build_] {
      QList<T> copy = list;
      copy.detach();
      Table table = build ? build(copy) : Table();
      {
        const std::lock_guard lock(state->mutex);
        state->copy = std::move(copy);
        state->table = std::move(table);
        state->done = true;
      }
      state->finished.notify_all();
    });
  }

  // The copy, where it was made of `list` (the same storage, so the same entries), waiting for it
  // if it is not done: the rest of a copy under way costs less than one made afresh. None where
  // none was started for `list`; the copy is handed over once, with its table into `table`.
  std::optional<QList<T>> takeFor(const QList<T>& list, Table* table = nullptr) {
    if (!state_ || !source_.isSharedWith(list)) return std::nullopt;
    const std::shared_ptr<State> state = std::exchange(state_, nullptr);
    source_ = QList<T>();
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done; });
    if (table) *table = std::move(state->table);
    return std::move(state->copy);
  }

  // Lets the copy go, freed on a worker thread: a sheet's worth of entries takes milliseconds.
  void drop() {
    source_ = QList<T>();
    if (state_) releaseOffThread(std::exchange(state_, nullptr));
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QList<T> copy;
    Table table;
  };
  Build build_;
  QList<T> source_; // the list copied, to tell it from a later one
  std::shared_ptr<State> state_;
};

} // namespace corvane
