#pragma once

#include "app/log/fire_and_forget.h"
#include "platform/settled_signal.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace corvane {

// The outcome of a task that several callers wait on, each with its own time limit. The task runs
// to its end whoever still waits; its failure is kept for the waiters, never left unhandled.
template <typename T>
class SharedOutcome {
 public:
  static SharedOutcome of(QCoro::Task<T> task) {
    SharedOutcome outcome;
    fireAndForget(settle(std::move(task), outcome.state_));
    return outcome;
  }

  bool settled() const { return state_->settled; }

  // The value, or none when `limit` passed first (no limit: waits for the end). Rethrows the
  // task's failure.
  QCoro::Task<std::optional<T>> wait(std::optional<std::chrono::milliseconds> limit = std::nullopt) const {
    const std::shared_ptr<State> state = state_;
    if (!state->settled) {
      if (limit && limit->count() <= 0) co_return std::nullopt;
      const auto heard = co_await qCoro(&state->signal, &SettledSignal::settled, limit.value_or(std::chrono::milliseconds(-1)));
      if (!heard && !state->settled) co_return std::nullopt;
    }
    if (state->error) std::rethrow_exception(state->error);
    // A copy: QCoro moves from an lvalue given to co_return, which would empty the value for
    // every later waiter.
    std::optional<T> value = state->value;
    co_return value;
  }

 private:
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    SettledSignal signal;
  };

  static QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<State> state) {
    try {
      state->value = co_await task;
    } catch (...) {
      state->error = std::current_exception();
    }
    state->settled = true;
    emit state->signal.settled();
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace corvane
