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

MapDocumentProvider::MapDocumentProvider(AppDatabase& database, QObject* parent)
    : QObject(parent), database_(database), watch_(database, kDocumentTables, this, [this] { invalidateAll(); }) {}

MapDocument MapDocumentProvider::document(const QString& mapId) {
  if (const auto cached = documents_.constFind(mapId); cached != documents_.constEnd()) return *cached;
  try {
    MapDocument loaded = database_.loadMapDocument(mapId);
    watch_.watchOpenConnection();
    documents_.insert(mapId, loaded);
    return loaded;
  } catch (const DatabaseClosedError&) {
    Log::warn(QStringLiteral("[map] requested after the database closed"), {IdLogField(QStringLiteral("map"), mapId)});
    // Kept until the database opens again, which tells the screen to ask once more.
    documents_.insert(mapId, MapDocument::empty(mapId));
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
