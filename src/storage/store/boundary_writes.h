#pragma once

#include "storage/schema/dangling_sweep.h"
#include "storage/schema/row_records.h"
#include "storage/sql/connection.h"

namespace corvane::store {

// One stamped write of the boundaries: each companion is inserted or, when its id exists, has its
// present columns updated. The map is the first companion's. Nothing for an empty list.
void upsertBoundaries(sql::Connection& db, const QList<schema::BoundariesCompanion>& boundaries);

// Writes the boundaries row back with `nodeIds` as its member list, keeping its other columns and
// stamping it anew.
void setBoundaryNodeIds(sql::Connection& db, const sql::SqlRow& boundaryRow, const QStringList& nodeIds);

// Deletes one boundary by id, with a tombstone when its map is shared.
void deleteBoundary(sql::Connection& db, const QString& boundaryId);

// The boundary writes of the dangling-data sweep, done by the store on `db`.
schema::SweepBoundaryWrites sweepBoundaryWrites(sql::Connection& db);

} // namespace corvane::store
