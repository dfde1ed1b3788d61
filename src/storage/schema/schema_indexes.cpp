/*
 * Builds and issues the index statements for whichever tables the database has. The set of synced
 * tables is read once and reused for their origin, parent and chat indexes, while each analysis
 * table is looked up separately.
 */
#include "storage/schema/schema_indexes.h"

#include "storage/schema/schema_inspection.h"

namespace corvane::schema {

// An origin id is unique within one map, so nodes gives idx_nodes_map_origin on (map_id,
// origin_id). The maps table uses origin_id alone. The name is inserted unquoted.
QString originIndexSql(std::string_view table) {
  const QString name = toQString(table);
  if (name == QLatin1String("maps"))
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_maps_origin ON maps (origin_id)");
  return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_%1_map_origin ON %1 (map_id, origin_id)").arg(name);
}

// Can be run again on the same database, as existing index names are skipped.
void ensureIndexes(sql::Connection& db) {
  const auto present = presentSyncedTables(db);
  for (const auto* table : present) db.execute(originIndexSql(table->name));
  db.execute(QStringLiteral(
      "CREATE UNIQUE INDEX IF NOT EXISTS idx_deletions_map_table_origin ON deletions (map_id, table_name, origin_id)"));
  db.execute(QStringLiteral(
      "CREATE UNIQUE INDEX IF NOT EXISTS idx_sync_peers_map_peer ON sync_peers (map_id, peer_participant_id)"));
  db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_map_version_vectors_map_participant ON "
                            "map_version_vectors (map_id, participant_id)"));
  // A delete walks its branch down by parent, and the sweep of dangling nodes follows the same links.
  if (present.contains(&kNodesTable))
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_nodes_parent ON nodes (parent_id)"));
  // The contains tests compare addresses, which works because presentSyncedTables returns pointers
  // to the shared definitions.
  if (present.contains(&kNodeChatMessagesTable)) db.execute(QString::fromLatin1(kNodeChatIndexSql));
  if (present.contains(&kMapChatMessagesTable)) db.execute(QString::fromLatin1(kMapChatIndexSql));
  struct AnalysisIndex {
    const TableDefinition& table;
    const char* sql;
  };
  const AnalysisIndex analysis[] = {
      {kAnalysisRunsTable,
       "CREATE INDEX IF NOT EXISTS idx_analysis_runs_map_started ON analysis_runs (map_id, started_at_ms)"},
      {kAnalysisRunNodesTable,
       "CREATE INDEX IF NOT EXISTS idx_analysis_run_nodes_run_position ON analysis_run_nodes (run_id, position)"},
      {kAnalysisRunEventsTable,
       "CREATE INDEX IF NOT EXISTS idx_analysis_run_events_run_seq ON analysis_run_events (run_id, seq)"},
  };
  // CREATE INDEX fails on a missing table even with IF NOT EXISTS, hence this test.
  for (const auto& index : analysis)
    if (tableExists(db, index.table)) db.execute(QString::fromLatin1(index.sql));
}

} // namespace corvane::schema
