#pragma once

#include <QCoroTask>
#include <QObject>

namespace corvane {

class TrackedSettings;

// Sort order of the map library, stored by its value name.
enum class MapSort { lastOpened, lastChanged, nameAsc, nameDesc };
QString enumName(MapSort sort);

class MapSortNotifier : public QObject {
  Q_OBJECT

 public:
  explicit MapSortNotifier(TrackedSettings& settings) : settings_(settings) {}

  MapSort value() const { return value_; }
  void build();
  // Publishes the stored sort when `library_map_sort` names one exactly; any failure of the read
  // leaves the current value.
  QCoro::Task<> load();
  QCoro::Task<> setSort(MapSort sort);

 signals:
  void changed(MapSort sort);

 private:
  void publish(MapSort sort);

  TrackedSettings& settings_;
  MapSort value_ = MapSort::lastOpened;
};

} // namespace corvane
