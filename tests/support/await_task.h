#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace corvane::test {

namespace detail {

template <typename T>
QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>> settle(QCoro::Task<T> task,
                                                                                  std::exception_ptr* failure) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      co_return true;
    } else {
      co_return co_await task;
    }
  } catch (...) {
    *failure = std::current_exception();
  }
  co_return {};
}

} // namespace detail

// Runs `task` to its end in a nested event loop and returns its result or rethrows its failure.
// QCoro::waitFor alone never returns when the task throws.
template <typename T>
T awaitTask(QCoro::Task<T> task) {
  std::exception_ptr failure;
  auto settled = QCoro::waitFor(detail::settle(std::move(task), &failure));
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) return std::move(*settled);
}

} // namespace corvane::test
