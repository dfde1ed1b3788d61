/*
 * Fills its cache on the first maps() call and empties it when the watch or a caller invalidates
 * it.
 */
#include "storage/store/maps/map_list_provider.h"

#include "storage/store/app_database.h"

namespace corvane {

MapListProvider::MapListProvider(AppDatabase& database, QObject* parent)
    : QObject(parent), database_(database), watch_(database, {QStringLiteral("maps")}, this, [this] { invalidate(); }) {}

QList<schema::DbMap> MapListProvider::maps() {
  if (maps_) return *maps_;
  maps_ = database_.getAllMaps();
  watch_.watchOpenConnection();
  return *maps_;
}

void MapListProvider::invalidate() {
  // Emptied before the signal, so that a slot calling maps() at once reads fresh rows.
  maps_.reset();
  emit changed();
}

} // namespace corvane
