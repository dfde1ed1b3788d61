/*
 * Builds the schema of a new database and carries an older one forward in place. appSchemaStrategy
 * wraps both paths as migration callbacks. The upgrade path walks its steps in ascending version
 * order, so a later step can rely on the tables and columns of the earlier ones, then brings the
 * indexes up to date and sweeps last. Progress is read from the database itself: the helpers look
 * for the table or column before they add it.
 */
#include "storage/schema/schema_upgrade.h"

#include "storage/schema/schema_indexes.h"
#include "storage/schema/schema_inspection.h"
#include "storage/schema/table_statements.h"

#include <QUuid>

namespace corvane::schema {

namespace {

void createTable(sql::Connection& db, const TableDefinition& table) { db.execute(createTableSql(table)); }

void createIfMissing(sql::Connection& db, const TableDefinition& table) {
  if (!tableExists(db, table)) createTable(db, table);
}

// Adds a column with its full definition when its table is there and lacks it.
void addIfMissing(sql::Connection& db, const TableDefinition& table, std::string_view column) {
  // SQLite has no "if not exists" for ADD COLUMN and fails on a duplicate, hence the lookup first.
  // The column must be in the table's definition, because the result of table.column() is
  // dereferenced unchecked.
  if (!tableExists(db, table) || columnExists(db, table, column)) return;
  db.execute(addColumnSql(table, *table.column(column)));
}

// The revision step's own plain column additions (no NULL keyword, default or constraint).
void addPlainIfMissing(sql::Connection& db, const TableDefinition& table, std::string_view column,
                       const char* type) {
  // Only the column is looked up here, so the caller must already know that the table exists.
  if (columnExists(db, table, column)) return;
  db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                 .arg(quotedIdentifier(toQString(table.name)), toQString(column), QLatin1String(type)));
}

QString quoted(const TableDefinition& table) { return quotedIdentifier(toQString(table.name)); }

} // namespace

void createSchema(sql::Connection& db) {
  // One transaction: a new database gets all its tables or none, with one sync instead of 34.
  db.inTransaction([&] {
    for (const auto* table : kAllTables) createTable(db, *table);
    ensureIndexes(db);
  });
}

void addRevisionColumns(sql::Connection& db) {
  // Taken once for both halves. The three tables created below are not synced tables, so the list
  // stays right.
  const auto present = presentSyncedTables(db);
  for (const auto* table : present) {
    for (auto column : {"origin_id", "rev_author", "ext_json"}) addPlainIfMissing(db, *table, column, "TEXT");
    addPlainIfMissing(db, *table, "rev_counter", "INTEGER");
  }
  if (present.contains(&kMapsTable)) {
    addPlainIfMissing(db, kMapsTable, "participant_id", "TEXT");
    for (auto column : {"rev_counter_next", "shared_at", "tombstone_horizon"})
      addPlainIfMissing(db, kMapsTable, column, "INTEGER");
  }
  // The back-fill ends with an insert into map_version_vectors, so these tables must come before
  // it.
  for (const auto* table : {&kDeletionsTable, &kSyncPeersTable, &kMapVersionVectorsTable}) createIfMissing(db, *table);
  backfillRevisions(db, present);
}

void backfillRevisions(sql::Connection& db, const QList<const TableDefinition*>& presentSynced) {
  // Row authors are looked up in maps, so without that table there is nothing to stamp from.
  if (!presentSynced.contains(&kMapsTable)) return;
  // Each map gets its own random id, and must have it before the loop below copies it into
  // rev_author. Maps that already have one keep it on a repeated run.
  for (const auto& row : db.selectRows(QStringLiteral("SELECT id FROM maps WHERE participant_id IS NULL")))
    db.execute(QStringLiteral("UPDATE maps SET participant_id = ? WHERE id = ?"),
               {QUuid::createUuid().toString(QUuid::WithoutBraces), row.value(QStringLiteral("id"))});
  // Existing rows are stamped with counter 1 below, so the next free one is 2.
  db.execute(QStringLiteral("UPDATE maps SET rev_counter_next = 2 WHERE rev_counter_next IS NULL"));
  for (const auto* table : presentSynced) {
    const QString name = quoted(*table);
    db.execute(QStringLiteral("UPDATE %1 SET origin_id = id WHERE origin_id IS NULL").arg(name));
    if (table == &kMapsTable)
      db.execute(QStringLiteral("UPDATE maps SET rev_author = participant_id, rev_counter = 1 WHERE rev_author IS NULL"));
    else
      db.execute(QStringLiteral("UPDATE %1 SET rev_author = (SELECT participant_id FROM maps WHERE maps.id = "
                                "%1.map_id), rev_counter = 1 WHERE rev_author IS NULL")
                     .arg(name));
    // A row whose map is gone got no author above; it must not keep a counter without one.
    db.execute(QStringLiteral("UPDATE %1 SET rev_counter = NULL WHERE rev_author IS NULL").arg(name));
  }
  // A vector already at 7 stays at MAX(7, 1) = 7. SQLite also needs a WHERE in this SELECT, or it
  // would read ON CONFLICT as a join condition.
  db.execute(QStringLiteral(
      "INSERT INTO map_version_vectors (map_id, participant_id, max_counter) SELECT id, participant_id, 1 FROM maps "
      "WHERE participant_id IS NOT NULL ON CONFLICT(map_id, participant_id) DO UPDATE SET max_counter = "
      "MAX(max_counter, excluded.max_counter)"));
}

void upgradeSchema(sql::Connection& db, int from, int to, const SweepBoundaryWrites& boundaryWrites) {
  Q_UNUSED(to);
  if (from < 2) createIfMissing(db, kAiContributionsTable);
  if (from < 3) createIfMissing(db, kNodeChatMessagesTable);
  if (from < 4) {
    // Finds nothing to do when step 3 has just created the table, since that uses the current
    // definition with model_name in it.
    addIfMissing(db, kNodeChatMessagesTable, "model_name");
    db.execute(QString::fromLatin1(kNodeChatIndexSql));
  }
  if (from < 5) {
    createIfMissing(db, kMapChatMessagesTable);
    db.execute(QString::fromLatin1(kMapChatIndexSql));
  }
  if (from < 6) addIfMissing(db, kNodeChatMessagesTable, "content_html");
  if (from < 7) addIfMissing(db, kMapChatMessagesTable, "content_html");
  if (from < 8) {
    for (const auto* table : {&kNodeChatMessagesTable, &kMapChatMessagesTable}) {
      addIfMissing(db, *table, "raw_prompt");
      addIfMissing(db, *table, "raw_response");
    }
  }
  if (from < 9) createIfMissing(db, kProviderCredentialsTable);
  if (from < 10) addRevisionColumns(db);
  if (from < 11) createIfMissing(db, kMapViewStatesTable);
  // Existing nodes take the default 0; SQLite refuses to add a NOT NULL column without a default.
  if (from < 12) addIfMissing(db, kNodesTable, "position_manual");
  if (from < 14)
    for (const auto* table : {&kAnalysisRunsTable, &kAnalysisRunNodesTable, &kAnalysisRunEventsTable})
      createIfMissing(db, *table);
  ensureIndexes(db);
  // The sweep runs last, once the analysis tables and the indexes are there.
  if (from < 13) sweepDanglingRows(db, boundaryWrites);
}

sql::MigrationStrategy appSchemaStrategy(SweepBoundaryWrites boundaryWrites) {
  return {.onCreate = [](sql::Connection& db) { createSchema(db); },
          .onUpgrade = [boundaryWrites = std::move(boundaryWrites)](sql::Connection& db, int from, int to) {
            upgradeSchema(db, from, to, boundaryWrites);
          }};
}

} // namespace corvane::schema
