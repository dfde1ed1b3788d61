#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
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
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable -> Outcome {
      try {
        return {work(), nullptr};
      } catch (...) {
        return {std::nullopt, std::current_exception()};
      }
    });
    Outcome outcome = co_await future;
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
  }
}

} // namespace corvane
