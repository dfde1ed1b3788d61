#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <utility>
#include <vector>

namespace corvane::runtimes {

// An event that happens once: `co_await shot.wait()` returns at once after `fire`, else when it
// fires. Waiters resume from the event loop, never inside `fire`, so the code that fires it
// finishes its step first.
class OneShot {
 public:
  struct Awaiter {
    OneShot& shot;
    bool await_ready() const noexcept { return shot.fired_; }
    void await_suspend(std::coroutine_handle<> handle) { shot.handles_.push_back(handle); }
    void await_resume() const noexcept {}
  };

  bool fired() const { return fired_; }
  Awaiter wait() { return Awaiter{*this}; }
  void fire() {
    if (fired_) return;
    fired_ = true;
    std::vector<std::coroutine_handle<>> waking = std::exchange(handles_, {});
    if (waking.empty()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waking] { for (std::coroutine_handle<> handle : waking) handle.resume(); },
        Qt::QueuedConnection);
  }

 private:
  bool fired_ = false;
  std::vector<std::coroutine_handle<>> handles_;
};

} // namespace corvane::runtimes
