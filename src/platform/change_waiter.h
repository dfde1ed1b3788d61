#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <utility>

namespace corvane {

// An object one coroutine at a time waits on: `co_await nextChange()`, then it looks at the
// object's state. `notify` wakes the waiter from the event loop, never from inside the signal
// that reported the change, so the woken code may drop the object.
class ChangeWaiter : public QObject {
 public:
  using QObject::QObject;

  class Awaiter {
   public:
    explicit Awaiter(ChangeWaiter& object) : object_(&object) {}
    Awaiter(Awaiter&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Awaiter& operator=(Awaiter&&) = delete;
    // A coroutine destroyed while it waits must not be woken later.
    ~Awaiter() {
      if (object_) object_->waiter_ = nullptr;
    }
    bool await_ready() const noexcept { return !object_; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { object_->waiter_ = waiter; }
    void await_resume() const noexcept {}

   private:
    QPointer<ChangeWaiter> object_;
  };

  Awaiter nextChange() { return Awaiter(*this); }

 protected:
  void notify() {
    if (wakePosted_) return;
    wakePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          wakePosted_ = false;
          if (auto waiter = std::exchange(waiter_, nullptr)) waiter.resume();
        },
        Qt::QueuedConnection);
  }
  // The waiter is never woken: its owner is going.
  void forgetWaiter() { waiter_ = nullptr; }

 private:
  std::coroutine_handle<> waiter_;
  bool wakePosted_ = false;
};

} // namespace corvane
