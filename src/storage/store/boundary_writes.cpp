/*
 * Writes and deletes boundary rows through the shared stamping and tombstone helpers, so callers
 * need not stamp anything themselves. A change of members is a full-row upsert, and
 * sweepBoundaryWrites() packs the same two operations as callbacks.
 */
#include "storage/store/boundary_writes.h"

#include "storage/schema/table_object.h"
#include "storage/store/maps/stamped_upserts.h"
#include "storage/store/stamped_writes.h"

#include <nlohmann/json.hpp>

namespace corvane::store {

void upsertBoundaries(sql::Connection& db, const QList<schema::BoundariesCompanion>& boundaries) {
  upsertStamped(db, boundaries);
}

void setBoundaryNodeIds(sql::Connection& db, const sql::SqlRow& boundaryRow, const QStringList& nodeIds) {
  schema::DbBoundary boundary = schema::BoundariesTable::instance().readRow(boundaryRow);
  // Starting from an array makes an empty list come out as [] and not null; ids a and b give
  // ["a","b"].
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& id : nodeIds) ids.push_back(id.toStdString());
  boundary.nodeIdsJson = QString::fromStdString(ids.dump());
  upsertBoundaries(db, {schema::toCompanion(boundary)});
}

void deleteBoundary(sql::Connection& db, const QString& boundaryId) {
  deleteWithTombstones(db, QStringLiteral("boundaries"), QStringLiteral("id = ?"), {boundaryId});
}

schema::SweepBoundaryWrites sweepBoundaryWrites(sql::Connection& db) {
  // Both callbacks hold `db` by reference, so the connection must outlive the returned struct.
  return {.setBoundaryNodeIds = [&db](const sql::SqlRow& row, const QStringList& ids) { setBoundaryNodeIds(db, row, ids); },
          .deleteBoundary = [&db](const QString& id) { deleteBoundary(db, id); }};
}

} // namespace corvane::store
