#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

namespace corvane::test {

// Runs a task to its end in a nested event loop and hands back its result or rethrows its
// exception (QCoro::waitFor never returns when the task throws).
template <typename T>
T waitFor(QCoro::Task<T> task) {
  std::exception_ptr failure;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  auto guarded = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        result = true;
      } else {
        result = co_await std::move(task);
      }
    } catch (...) {
      failure = std::current_exception();
    }
  };
  QCoro::waitFor(guarded());
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

} // namespace corvane::test
