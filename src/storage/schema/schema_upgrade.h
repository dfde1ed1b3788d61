#pragma once

#include "storage/schema/dangling_sweep.h"
#include "storage/schema/table_definitions.h"
#include "storage/sql/migration.h"

namespace corvane::schema {

// A new database, in one transaction: every table in list order, then the indexes. No back-fill,
// no sweep.
void createSchema(sql::Connection& db);

// Brings a database of version `from` up to `to`: each step runs only when `from` is below the
// version that introduced it and only when its guard finds it not done yet, so an upgrade that
// stopped part-way completes at the next try and a repeated upgrade changes nothing. Steps are not
// wrapped in one transaction; the dangling-data sweep (for versions below 13) runs in its own.
void upgradeSchema(sql::Connection& db, int from, int to, const SweepBoundaryWrites& boundaryWrites);

// The two halves of the revision step.
void addRevisionColumns(sql::Connection& db);
void backfillRevisions(sql::Connection& db, const QList<const TableDefinition*>& presentSynced);

// The schema callbacks of the application database, for sql::migrate with kSchemaVersion:
//   sql::migrate(db, kSchemaVersion, appSchemaStrategy(store::sweepBoundaryWrites(db)));
sql::MigrationStrategy appSchemaStrategy(SweepBoundaryWrites boundaryWrites);

} // namespace corvane::schema
