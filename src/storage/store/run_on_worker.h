#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace corvane {

// Runs `work` on a worker thread and resumes the awaiting coroutine with its result on the
// caller's thread. An exception thrown by `work` reaches the awaiting coroutine as it was thrown
// (QtConcurrent would otherwise wrap every exception that is not a QException).
// The future is a named local before it is awaited: g++ 12 destroys a non-trivial temporary of a
// co_await expression twice, and callers follow the same habit.
template <typename Work>
auto runOnWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work&>> {
  using Result = std::invoke_result_t<Work&>;
  if constexpr (std::is_void_v<Result>) {
    QFuture<std::exception_ptr> future = QtConcurrent::run([work = std::move(work)]() mutable -> std::exception_ptr {
      try {
        work();
        return nullptr;
      } catch (...) {
        return std::current_exception();
      }
    });
    std::exception_ptr failure = co_await future;
    if (failure) std::rethrow_exception(failure);
  } else {
    struct Outcome {
      std::optional<Result> value;
      std::exception_ptr failure;
    };
    // The result travels beside the future, not in it: awaiting a QFuture copies its result, and a
    // large result (a decoded share file) would be copied again on the caller's thread.
    auto outcome = std::make_shared<Outcome>();
    QFuture<void> future = QtConcurrent::run([work = std::move(work), outcome]() mutable {
      try {
        outcome->value.emplace(work());
      } catch (...) {
        outcome->failure = std::current_exception();
      }
    });
    co_await future;
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    co_return std::move(*outcome->value);
  }
}

} // namespace corvane
