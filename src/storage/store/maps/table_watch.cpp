#include "storage/store/maps/table_watch.h"

#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"

namespace corvane {

TableWatch::TableWatch(AppDatabase& database, QSet<QString> tables, QObject* context, std::function<void()> onChange)
    : database_(database), tables_(std::move(tables)), onChange_(std::move(onChange)) {
  // The subscription belongs to the connection that is closing; the next read starts a new one.
  QObject::connect(&database_.instance(), &DatabaseInstance::aboutToClose, context, [this] { subscription_.reset(); });
  QObject::connect(&database_.instance(), &DatabaseInstance::invalidated, context, [this] { onChange_(); });
}

void TableWatch::watchOpenConnection() {
  if (!subscription_) subscription_.emplace(database_.connection().notifier().subscribe(tables_, onChange_));
}

} // namespace corvane
