#pragma once

#include "model/release_off_thread.h"

#include <QList>
#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace corvane {

// A copy of a list made on a worker thread ahead of the write that needs one: the first patch of
// a large sheet after it is shown would otherwise copy every node (mostly faulting in fresh pages)
// while the user waits for the frame. The copy is handed over only for the list it was made of.
template <class T>
class ListCopyAhead {
 public:
  ListCopyAhead() = default;
  ListCopyAhead(const ListCopyAhead&) = delete;
  ListCopyAhead& operator=(const ListCopyAhead&) = delete;
  ~ListCopyAhead() { drop(); }

  // Starts copying `list` (its entries, into storage of their own), dropping any earlier copy.
  void start(const QList<T>& list) {
    drop();
    source_ = list;
    auto state = std::make_shared<State>();
    state_ = state;
    QThreadPool::globalInstance()->start([state, list] {
      QList<T> copy = list;
      copy.detach();
      {
        const std::lock_guard lock(state->mutex);
        state->copy = std::move(copy);
        state->done = true;
      }
      state->finished.notify_all();
    });
  }

  // The copy, where it was made of `list` (the same storage, so the same entries), waiting for it
  // if it is not done: the rest of a copy under way costs less than one made afresh. None where
  // none was started for `list`; the copy is handed over once.
  std::optional<QList<T>> takeFor(const QList<T>& list) {
    if (!state_ || !source_.isSharedWith(list)) return std::nullopt;
    const std::shared_ptr<State> state = std::exchange(state_, nullptr);
    source_ = QList<T>();
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done; });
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
  };
  QList<T> source_; // the list copied, to tell it from a later one
  std::shared_ptr<State> state_;
};

} // namespace corvane
