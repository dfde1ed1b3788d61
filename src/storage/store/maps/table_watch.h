#pragma once

#include "storage/sql/table_change_notifier.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace corvane {

class AppDatabase;

// What a provider needs to know of the database: `onChange` runs after every committed write to
// one of `tables` and when the database has closed (lock, unlock, directory switch), so the
// provider drops what it read and its screens ask again.
class TableWatch {
 public:
  TableWatch(AppDatabase& database, QSet<QString> tables, QObject* context, std::function<void()> onChange);

  // Watches the connection open now; call it after a read from it succeeded. Once per connection.
  void watchOpenConnection();

 private:
  AppDatabase& database_;
  QSet<QString> tables_;
  std::function<void()> onChange_;
  std::optional<sql::TableChangeNotifier::Subscription> subscription_;
};

} // namespace corvane
