#pragma once

#include "storage/sql/table_change.h"

#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace corvane::sql {

// Hands reported table changes to subscribers. A report is first widened (the schema's cascade
// rules: a deleted map also deletes its sheets, ...). While a transaction is open, reports are
// held per transaction level and handed on when the outermost transaction commits; a rolled-back
// level drops what it collected.
class TableChangeNotifier {
 public:
  using Widen = std::function<TableChanges(const TableChanges&)>;
  using Listener = std::function<void(const TableChanges&)>;

  // Ends a subscription when destroyed.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription();

   private:
    friend class TableChangeNotifier;
    Subscription(std::weak_ptr<std::map<int, Listener>> listeners, int id) : listeners_(std::move(listeners)), id_(id) {}
    std::weak_ptr<std::map<int, Listener>> listeners_;
    int id_ = -1;
  };

  void setWiden(Widen widen) { widen_ = std::move(widen); }

  // Every widened report (the stream of table changes).
  [[nodiscard]] Subscription subscribe(Listener listener);
  // Only reports that name one of `tables`.
  [[nodiscard]] Subscription subscribe(QSet<QString> tables, std::function<void()> onChange);

  void notify(const TableChanges& changes);

  // Transaction levels, driven by the connection.
  void beginLevel();
  void commitLevel();
  void rollbackLevel();
  // What the outermost level holds so far, to be handed on when it commits.
  TableChanges outermostChanges() const;

 private:
  void deliver(const TableChanges& changes);

  Widen widen_;
  std::shared_ptr<std::map<int, Listener>> listeners_ = std::make_shared<std::map<int, Listener>>();
  int nextId_ = 0;
  std::vector<TableChanges> pending_;
};

} // namespace corvane::sql
