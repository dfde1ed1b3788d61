#pragma once

// moc cannot parse the concepts of the schema and model headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/journal/run_readings.h"
#include "storage/store/maps/table_watch.h"
#include "storage/store/session/database_instance.h"
#endif

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class AppDatabase;

// Tells the screens that a map's analysis reading may have changed, so they ask again.
class MapReadingNotifier : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void changed(const QString& mapId);
};

#ifndef Q_MOC_RUN
// One reading per map id, read on first request and kept until a commit to `tables`, a change
// of the held analysis engine, an invalidation or the closing of the database drops it. While
// the database is closed the reading is its empty value.
template <class T>
class MapReadingHolder : public MapReadingNotifier {
 public:
  using Reader = std::function<T(const QString& mapId)>;

  MapReadingHolder(AppDatabase& database, CurrentAnalysis& current, QSet<QString> tables, Reader read, QObject* parent)
      : MapReadingNotifier(parent), read_(std::move(read)), watch_(database, std::move(tables), this, [this] { invalidateAll(); }) {
    for (const auto signal : {&CurrentAnalysis::engineTaken, &CurrentAnalysis::engineDropped, &CurrentAnalysis::heldRunStarted,
                              &CurrentAnalysis::heldRunEnded})
      connect(&current, signal, this, [this] { invalidateAll(); });
  }

  T value(const QString& mapId) {
    if (const auto cached = values_.constFind(mapId); cached != values_.constEnd()) return *cached;
    try {
      T read = read_(mapId);
      watch_.watchOpenConnection();
      values_.insert(mapId, read);
      return read;
    } catch (const DatabaseClosedError&) {
      return T{};
    }
  }

  void invalidate(const QString& mapId) {
    values_.remove(mapId);
    emit changed(mapId);
  }

 private:
  void invalidateAll() {
    const QStringList ids = values_.keys();
    values_.clear();
    for (const QString& id : ids) emit changed(id);
  }

  Reader read_;
  QHash<QString, T> values_;
  TableWatch watch_;
};

// The summary of each map's latest run.
class RunSummaryProvider : public MapReadingHolder<std::optional<AnalysisRunSummary>> {
 public:
  RunSummaryProvider(AppDatabase& database, CurrentAnalysis& current, QObject* parent = nullptr);
};

// The analysis overview of each map; also read again when its nodes or sheets change.
class MapAnalysisOverviewProvider : public MapReadingHolder<std::optional<MapAnalysisOverview>> {
 public:
  MapAnalysisOverviewProvider(AppDatabase& database, CurrentAnalysis& current, QObject* parent = nullptr);
};
#endif

} // namespace corvane
