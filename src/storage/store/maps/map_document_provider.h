#pragma once

// moc cannot parse the concepts of the schema and model headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "model/map_document.h"
#include "storage/store/maps/table_watch.h"
#endif

#include <QHash>
#include <QObject>

namespace corvane {

class AppDatabase;

// The loaded map document per map id. A document is loaded on first request and kept until a
// write to a map's tables, an explicit invalidation or the closing of the database drops it;
// `changed` then tells the screens showing it to ask again.
class MapDocumentProvider : public QObject {
  Q_OBJECT

 public:
  explicit MapDocumentProvider(AppDatabase& database, QObject* parent = nullptr);

  // The cached document, or a fresh load. While the database is closed the map reads as
  // MapDocument::empty; any other load failure is logged and thrown to the caller.
  MapDocument document(const QString& mapId);
  void invalidate(const QString& mapId);

 signals:
  void changed(const QString& mapId);

 private:
  void invalidateAll();

  AppDatabase& database_;
  QHash<QString, MapDocument> documents_;
  TableWatch watch_;
};

} // namespace corvane
