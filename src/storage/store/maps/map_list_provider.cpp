#include "storage/store/maps/map_list_provider.h"

#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"

namespace corvane {

MapListProvider::MapListProvider(AppDatabase& database, QObject* parent) : QObject(parent), database_(database) {
  connect(&database_.instance(), &DatabaseInstance::aboutToClose, this, [this] { subscription_.reset(); });
  connect(&database_.instance(), &DatabaseInstance::invalidated, this, &MapListProvider::invalidate);
}

QList<schema::DbMap> MapListProvider::maps() {
  if (maps_) return *maps_;
  sql::Connection& db = database_.connection();
  maps_ = database_.getAllMaps();
  if (!subscription_) subscription_.emplace(db.notifier().subscribe({QStringLiteral("maps")}, [this] { invalidate(); }));
  return *maps_;
}

void MapListProvider::invalidate() {
  maps_.reset();
  emit changed();
}

} // namespace corvane
