#pragma once

#include "settings/map_sort_notifier.h"

// moc cannot parse the concepts of the schema headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "storage/schema/row_records.h"
#endif

#include <QList>
#include <QObject>
#include <QString>

namespace corvane {

class MapListProvider;

// The library in display order: the map list read from the store, sorted by the current sort.
// A change of the list makes it loading and reads it again after the current event (several
// changes in one event read once); a change of the sort re-sorts the rows already read.
class SortedMapList : public QObject {
  Q_OBJECT

 public:
  enum class State { loading, error, data };

  SortedMapList(MapListProvider& source, MapSortNotifier& sort, QObject* parent = nullptr);

  State state() const { return state_; }
  // The rows in display order while the state is data.
  const QList<schema::DbMap>& maps() const { return sorted_; }
  QList<QString> ids() const;
  // The failure's text form while the state is error.
  const QString& errorText() const { return errorText_; }
  MapSort sort() const { return sort_.value(); }

  // Reads the list now instead of after the current event.
  void readNow();

 signals:
  void changed();

 private:
  void scheduleRead();
  void resort();

  MapListProvider& source_;
  MapSortNotifier& sort_;
  State state_ = State::loading;
  QList<schema::DbMap> read_;
  QList<schema::DbMap> sorted_;
  QString errorText_;
  bool readScheduled_ = false;
};

} // namespace corvane
