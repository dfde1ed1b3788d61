#pragma once

#include <coroutine>
#include <vector>

namespace corvane {

// Coroutines that wait for one event: `co_await waiters.wait()` suspends until `wakeAll`. Used
// instead of awaiting a Qt signal, whose awaiter in the QCoro version here can fire into a
// finished coroutine when the signal is emitted again soon after.
class CoroutineWaiters {
 public:
  struct Awaiter {
    CoroutineWaiters& waiters;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiters.handles_.push_back(handle); }
    void await_resume() const noexcept {}
  };

  Awaiter wait() { return Awaiter{*this}; }
  // Resumes every coroutine waiting now; those that wait again during this call wait for the
  // next wake.
  void wakeAll() {
    std::vector<std::coroutine_handle<>> waking;
    waking.swap(handles_);
    for (std::coroutine_handle<> handle : waking) handle.resume();
  }

 private:
  std::vector<std::coroutine_handle<>> handles_;
};

} // namespace corvane
