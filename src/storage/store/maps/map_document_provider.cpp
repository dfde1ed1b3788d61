#include "storage/store/maps/map_document_provider.h"

#include "app/log/error_kind.h"
#include "app/log/log.h"
#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"

namespace corvane {

namespace {

// The tables a map document is read from.
const QSet<QString> kDocumentTables{QStringLiteral("maps"),         QStringLiteral("sheets"),
                                    QStringLiteral("nodes"),        QStringLiteral("edges"),
                                    QStringLiteral("named_styles"), QStringLiteral("boundaries")};

} // namespace

MapDocumentProvider::MapDocumentProvider(AppDatabase& database, QObject* parent) : QObject(parent), database_(database) {
  // The subscription belongs to the connection that is closing; a new one starts with the next load.
  connect(&database_.instance(), &DatabaseInstance::aboutToClose, this, [this] { subscription_.reset(); });
  connect(&database_.instance(), &DatabaseInstance::invalidated, this, &MapDocumentProvider::invalidateAll);
}

MapDocument MapDocumentProvider::document(const QString& mapId) {
  if (const auto cached = documents_.constFind(mapId); cached != documents_.constEnd()) return *cached;
  try {
    sql::Connection& db = database_.connection();
    MapDocument loaded = database_.loadMapDocument(mapId);
    if (!subscription_) subscription_.emplace(db.notifier().subscribe(kDocumentTables, [this] { invalidateAll(); }));
    documents_.insert(mapId, loaded);
    return loaded;
  } catch (const DatabaseClosedError&) {
    Log::warn(QStringLiteral("[map] requested after the database closed"), {IdLogField(QStringLiteral("map"), mapId)});
    return MapDocument::empty(mapId);
  } catch (...) {
    const auto error = std::current_exception();
    Log::error(QStringLiteral("[map] loading failed"), {IdLogField(QStringLiteral("map"), mapId)}, error,
               describeError(error).stackTrace);
    throw;
  }
}

void MapDocumentProvider::invalidate(const QString& mapId) {
  documents_.remove(mapId);
  emit changed(mapId);
}

void MapDocumentProvider::invalidateAll() {
  const QStringList ids = documents_.keys();
  documents_.clear();
  for (const auto& id : ids) emit changed(id);
}

} // namespace corvane
