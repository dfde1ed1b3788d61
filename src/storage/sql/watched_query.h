#pragma once

#include "storage/sql/connection.h"

#include <functional>

namespace corvane::sql {

// A query that runs once when built and again after every reported change of a table it reads.
// Stops when destroyed.
template <class T>
class WatchedQuery {
 public:
  WatchedQuery(Connection& connection, QSet<QString> tables, std::function<T(Connection&)> query,
               std::function<void(const T&)> onResult)
      : connection_(connection), query_(std::move(query)), onResult_(std::move(onResult)) {
    subscription_ = connection_.notifier().subscribe(std::move(tables), [this] { run(); });
    run();
  }

  WatchedQuery(const WatchedQuery&) = delete;
  WatchedQuery& operator=(const WatchedQuery&) = delete;

 private:
  void run() { onResult_(query_(connection_)); }

  Connection& connection_;
  std::function<T(Connection&)> query_;
  std::function<void(const T&)> onResult_;
  TableChangeNotifier::Subscription subscription_;
};

} // namespace corvane::sql
