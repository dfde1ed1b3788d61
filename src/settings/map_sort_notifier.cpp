/*
 * Holds the library's sort order, publishing a choice before storing it under the name enumName
 * gives, and finding it again by comparing the stored text with those same names.
 */
#include "settings/map_sort_notifier.h"

#include "app/log/fire_and_forget.h"
#include "settings/tracked_settings.h"

#include <QPointer>

namespace corvane {

QString enumName(MapSort sort) {
  switch (sort) {
    case MapSort::lastOpened: return QStringLiteral("lastOpened");
    case MapSort::lastChanged: return QStringLiteral("lastChanged");
    case MapSort::nameAsc: return QStringLiteral("nameAsc");
    case MapSort::nameDesc: return QStringLiteral("nameDesc");
  }
  return {};
}

void MapSortNotifier::build() { fireAndForget(load()); }

void MapSortNotifier::publish(MapSort sort) {
  value_ = sort;
  emit changed(sort);
}

QCoro::Task<> MapSortNotifier::load() {
  QPointer<MapSortNotifier> self(this);
  SettingsMap map;
  try {
    QCoro::Task<SettingsMap> reading = settings_.readSettingsTracked();
    map = co_await reading;
  } catch (...) {
    // Unlike a failed write in setSort, a failed read is swallowed here and does not reach the
    // caller.
    co_return;
  }
  if (!self) co_return;
  const auto it = map.find("library_map_sort");
  if (it == map.end() || !it->is_string()) co_return;
  const QString stored = QString::fromStdString(it->get<std::string>());
  // A new sort has to be added to this list too, or its stored name is not recognised on load.
  for (MapSort sort : {MapSort::lastOpened, MapSort::lastChanged, MapSort::nameAsc, MapSort::nameDesc}) {
    if (enumName(sort) == stored) {
      publish(sort);
      co_return;
    }
  }
}

QCoro::Task<> MapSortNotifier::setSort(MapSort sort) {
  publish(sort);
  QCoro::Task<> write = settings_.writeKeyTracked("library_map_sort", enumName(sort).toStdString());
  co_await write;
}

} // namespace corvane
