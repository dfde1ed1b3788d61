#pragma once

#include "analysis/engine/run/map_refresh_throttle.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace corvane::testing {

// A one-shot timer the test fires by hand; `state` outlives the throttle that owns the timer.
struct ManualTimerState {
  std::optional<std::chrono::milliseconds> running;  // the wait of the started timer
  std::chrono::milliseconds lastWait{0};
  int starts = 0;
  std::function<void()> fired;

  // Fires the running timer; false when none runs.
  bool fire() {
    if (!running) return false;
    running.reset();
    auto callback = std::exchange(fired, nullptr);
    if (callback) callback();
    return true;
  }
};

class ManualOneShotTimer final : public OneShotTimer {
 public:
  explicit ManualOneShotTimer(std::shared_ptr<ManualTimerState> state) : state_(std::move(state)) {}

  void start(std::chrono::milliseconds wait, std::function<void()> fired) override {
    state_->running = wait;
    state_->lastWait = wait;
    ++state_->starts;
    state_->fired = std::move(fired);
  }
  void cancel() override {
    state_->running.reset();
    state_->fired = nullptr;
  }

 private:
  std::shared_ptr<ManualTimerState> state_;
};

} // namespace corvane::testing
