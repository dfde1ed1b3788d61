#pragma once

#include "app/log/fire_and_forget.h"
#include "platform/cancel_token.h"
#include "runtimes/one_shot.h"

#include <QCoroTask>
#include <QMetaObject>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace corvane::runtimes {

namespace detail {

template <typename T>
struct Race {
  using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
  std::optional<Value> value;
  std::exception_ptr error;
  OneShot settled;
  QMetaObject::Connection relay;

  void settle() {
    QObject::disconnect(relay);
    settled.fire();
  }
};

// Runs the task to its end wherever the race stands; a late result or failure is dropped.
template <typename T>
QCoro::Task<> runInRace(std::shared_ptr<Race<T>> race, QCoro::Task<T> task) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      if (!race->settled.fired()) race->value = true;
    } else {
      auto value = co_await std::move(task);
      if (!race->settled.fired()) race->value = std::move(value);
    }
  } catch (...) {
    if (!race->settled.fired()) race->error = std::current_exception();
  }
  race->settle();
}

} // namespace detail

// The task's result, or none when `cancel` fires first (the task then goes on unwatched and its
// outcome is dropped). A failure of the task before that is rethrown. A void task gives true.
template <typename T>
QCoro::Task<std::optional<typename detail::Race<T>::Value>> untilCanceled(QCoro::Task<T> task, std::shared_ptr<CancelToken> cancel) {
  auto race = std::make_shared<detail::Race<T>>();
  if (cancel) {
    if (cancel->isCancelled()) co_return std::nullopt;
    race->relay = QObject::connect(cancel.get(), &CancelToken::cancelled, cancel.get(), [weak = std::weak_ptr(race)] {
      if (auto alive = weak.lock()) alive->settle();
    });
  }
  // The runner holds the race until the task ends, however long that is.
  QCoro::Task<> runner = detail::runInRace<T>(race, std::move(task));
  co_await race->settled.wait();
  if (race->error) std::rethrow_exception(race->error);
  auto value = std::move(race->value);
  // A task still running is left to finish on its own.
  fireAndForget(std::move(runner));
  co_return value;
}

} // namespace corvane::runtimes
