#pragma once

// moc cannot parse the concepts of the schema and model headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "storage/schema/row_records.h"
#include "storage/store/maps/table_watch.h"
#endif

#include <QList>
#include <QObject>

#include <optional>

namespace corvane {

class AppDatabase;

// The list of maps for the home screen, most recently opened first. Read once and kept until a
// write to `maps`, an explicit invalidation or the closing of the database drops it; `changed`
// then tells the screens to ask again.
class MapListProvider : public QObject {
  Q_OBJECT

 public:
  explicit MapListProvider(AppDatabase& database, QObject* parent = nullptr);

  // The cached list, or a fresh read; a failure reaches the caller.
  QList<schema::DbMap> maps();
  void invalidate();

 signals:
  void changed();

 private:
  AppDatabase& database_;
  std::optional<QList<schema::DbMap>> maps_;
  TableWatch watch_;
};

} // namespace corvane
