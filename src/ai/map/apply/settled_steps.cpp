/*
 * Lets a coroutine await work that reports back through a callback: the callback stores the result
 * in a shared answer, and the coroutine waits on it and returns it. Callback and coroutine both
 * own the answer, so it lives as long as either needs it.
 */
#include "ai/map/apply/settled_steps.h"

#include "model/commands/undo_history.h"

#include <coroutine>
#include <memory>
#include <optional>

namespace corvane {

namespace {

// One answer that a coroutine waits for; given before the wait, the wait does not suspend.
class SavedAnswer {
 public:
  void give(bool saved) {
    saved_ = saved;
    // The handle is cleared before resuming, since the resumed coroutine may run to its end at
    // once.
    if (waiting_) std::exchange(waiting_, {}).resume();
  }
  bool await_ready() const noexcept { return saved_.has_value(); }
  void await_suspend(std::coroutine_handle<> handle) { waiting_ = handle; }
  bool await_resume() const noexcept { return *saved_; }

 private:
  std::optional<bool> saved_;
  std::coroutine_handle<> waiting_;
};

} // namespace

QCoro::Task<bool> pushAndSettle(UndoHistory& history, EditCommandPtr command) {
  auto answer = std::make_shared<SavedAnswer>();
  history.push(std::move(command), [answer](bool saved) { answer->give(saved); });
  const bool saved = co_await *answer;
  co_return saved;
}

QCoro::Task<bool> runAndSettle(DatabaseWorkQueue& queue, DatabaseWorkQueue::Job job) {
  auto answer = std::make_shared<SavedAnswer>();
  queue.enqueue(std::move(job), [answer](DatabaseWorkQueue::Outcome outcome, std::exception_ptr) {
    // Every outcome but done counts as false.
    answer->give(outcome == DatabaseWorkQueue::Outcome::done);
  });
  const bool done = co_await *answer;
  co_return done;
}

} // namespace corvane
