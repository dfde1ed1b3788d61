#pragma once

#include <QByteArray>
#include <QObject>

#include <nlohmann/json.hpp>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>

namespace corvane::runtimes {

// What a waiter of a socket's replies gets once the socket has closed.
class SocketClosed : public std::runtime_error {
 public:
  SocketClosed() : std::runtime_error("LM Studio socket closed") {}
};

// Matches the objects one socket session receives to the replies its exchange waits for. An
// object no waiter wants yet is kept, so a reply that comes before its question still answers
// it.
class SocketInbox : public QObject {
 public:
  using Predicate = std::function<bool(const nlohmann::json&)>;

  // The first kept or arriving object `accepts` takes (removed from the inbox). Throws
  // SocketClosed once the socket has closed.
  QCoro::Task<nlohmann::json> waitFor(Predicate accepts);

  // One incoming frame: a JSON object goes to the first waiter, in the order they came, that
  // accepts it, else it is kept; anything else is skipped.
  void receive(const QByteArray& frame);
  // The socket's stream ended: every waiter fails.
  void close();
  bool isClosed() const { return closed_; }

 private:
  struct Waiter {
    Predicate accepts;
    std::optional<nlohmann::json> reply;
    std::coroutine_handle<> resume;
  };
  // Trivially destructible: g++ 12 may destroy a co_await operand twice.
  struct Awaiter {
    Waiter* waiter;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->resume = handle; }
    void await_resume() const noexcept {}
  };
  // From the event loop, so the waiter never runs inside the socket's own signal.
  void settle(const std::shared_ptr<Waiter>& waiter);

  std::list<nlohmann::json> kept_;
  std::list<std::shared_ptr<Waiter>> waiters_;
  bool closed_ = false;
};

} // namespace corvane::runtimes
