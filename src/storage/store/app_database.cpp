/*
 * Gives the application one object for its database work and forwards each call to the matching
 * function in `store`, passing the connection of the session's DatabaseInstance. The only state
 * touched here is the maintenance bookkeeping, which changes when the instance is invalidated.
 */
#include "storage/store/app_database.h"

#include "storage/store/boundary_writes.h"
#include "storage/store/raw_sql.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/stamped_writes.h"

namespace corvane {

AppDatabase::AppDatabase(DatabaseInstance& instance, QObject* parent) : QObject(parent), instance_(instance) {
  // Maintenance belongs to one opening of the database: the next unlock runs it again,
  // and what the last one began stops where it is.
  connect(&instance_, &DatabaseInstance::invalidated, this, [this] {
    maintenanceStarted_ = false;
    // A count rather than a flag: work begun at 3 still sees a difference at 4 after the database
    // has been opened again, when a flag would already have been set back.
    ++opening_;
  });
}

// Asks the instance on every call and keeps no reference, because an invalidated instance may open
// a different connection later.
sql::Connection& AppDatabase::connection() { return instance_.connection(); }

void AppDatabase::execute(const QString& sql, const sql::SqlArgs& args) { store::execute(connection(), sql, args); }

QList<sql::SqlRow> AppDatabase::selectRows(const QString& sql, const sql::SqlArgs& args) {
  return store::selectRows(connection(), sql, args);
}

void AppDatabase::writeStamped(const QString& table, const QString& mapId, const QStringList& ids,
                               const std::function<void()>& write, bool skipStamp) {
  store::writeStamped(connection(), table, mapId, ids, write, skipStamp);
}

void AppDatabase::stampRevisions(const QString& table, const QString& mapId, const QStringList& ids) {
  store::stampRevisions(connection(), table, mapId, ids);
}

// `where` is an SQL condition with ? placeholders, filled in order from `whereArgs`.
void AppDatabase::deleteWithTombstones(const QString& table, const QString& where, const sql::SqlArgs& whereArgs) {
  store::deleteWithTombstones(connection(), table, where, whereArgs);
}

void AppDatabase::upsertBoundaries(const QList<schema::BoundariesCompanion>& boundaries) {
  store::upsertBoundaries(connection(), boundaries);
}

void AppDatabase::setBoundaryNodeIds(const sql::SqlRow& boundaryRow, const QStringList& nodeIds) {
  store::setBoundaryNodeIds(connection(), boundaryRow, nodeIds);
}

void AppDatabase::deleteBoundary(const QString& boundaryId) { store::deleteBoundary(connection(), boundaryId); }

void AppDatabase::deleteRelation(const QString& relationId) {
  // Relations are rows of the "edges" table. The id travels as a bound argument, so it needs no
  // quoting.
  deleteWithTombstones(QStringLiteral("edges"), QStringLiteral("id = ?"), {relationId});
}

} // namespace corvane
