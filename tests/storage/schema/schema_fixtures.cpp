/*
 * Creates databases in the shape of older schema versions and turns a database's structure and
 * content into values that tests can compare. The old shapes come from the current table
 * definitions, filtered by the version in which each table and column appeared. A new table or
 * column therefore has to be registered in the two lookup functions, or old databases would
 * already contain it.
 */
#include "schema_fixtures.h"

#include "storage/schema/table_definitions.h"
#include "storage/schema/table_statements.h"

#include <QStringList>

namespace corvane::test {

namespace {

using schema::TableDefinition;

// A table that is not in the map counts as part of version 1.
int tableSince(const TableDefinition& t) {
  const QString name = schema::toQString(t.name);
  static const QMap<QString, int> since = {
      {"ai_contributions", 2}, {"node_chat_messages", 3}, {"map_chat_messages", 5}, {"provider_credentials", 9},
      {"deletions", 10},       {"sync_peers", 10},        {"map_version_vectors", 10}, {"map_view_states", 11},
      {"analysis_runs", 14},   {"analysis_run_nodes", 14}, {"analysis_run_events", 14}};
  return since.value(name, 1);
}

// Gives 0 for a column without an entry, meaning that it is as old as its table. In
// node_chat_messages, for example, a database at version 3 lacks model_name (4), content_html (6)
// and the raw columns (8).
int columnSince(const TableDefinition& t, const QString& column) {
  const QString table = schema::toQString(t.name);
  static const QSet<QString> stamp = {"origin_id", "rev_author", "rev_counter", "ext_json"};
  static const QSet<QString> sharing = {"participant_id", "rev_counter_next", "shared_at", "tombstone_horizon"};
  // Compares addresses, so the argument must be the definition object itself and not a copy. In a
  // table outside kSyncedTables the stamp columns fall through to 0 and arrive with the table.
  const bool synced = std::any_of(schema::kSyncedTables.begin(), schema::kSyncedTables.end(),
                                  [&](const TableDefinition* s) { return s == &t; });
  if (synced && stamp.contains(column)) return 10;
  if (table == "maps" && sharing.contains(column)) return 10;
  if (table == "nodes" && column == "position_manual") return 12;
  if (table == "node_chat_messages" && column == "model_name") return 4;
  if (table == "node_chat_messages" && column == "content_html") return 6;
  if (table == "map_chat_messages" && column == "content_html") return 7;
  // The suffix covers the chat tables of both nodes and maps.
  if (table.endsWith("chat_messages") && (column == "raw_prompt" || column == "raw_response")) return 8;
  return 0;
}

} // namespace

void buildSchemaAtVersion(sql::Connection& db, int version) {
  for (const auto* table : schema::kAllTables) {
    if (tableSince(*table) > version) continue;
    QStringList parts;
    for (const auto& column : table->columns)
      if (columnSince(*table, schema::toQString(column.name)) <= version) parts << schema::columnDefinitionSql(column);
    QStringList key;
    for (auto k : table->primaryKey) key << schema::quotedIdentifier(schema::toQString(k));
    if (!key.isEmpty()) parts << QStringLiteral("PRIMARY KEY (") + key.join(", ") + ")";
    // Only tables are created, no indexes, so those have to come from the upgrade.
    db.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                   .arg(schema::quotedIdentifier(schema::toQString(table->name)), parts.join(", ")));
  }
  db.setUserVersion(version);
}

SchemaShape schemaShape(sql::Connection& db) {
  SchemaShape shape;
  for (const auto& row : db.selectRows("SELECT name FROM sqlite_master WHERE type = 'table'")) {
    const QString table = std::get<QString>(row["name"]);
    QSet<QString> columns;
    db.forEachRow(QStringLiteral("PRAGMA table_info(%1)").arg(schema::quotedIdentifier(table)), {},
                  [&](const sql::Statement& c) {
                    // Field 0 of table_info is the column's position and is skipped, which makes
                    // the shape independent of column order.
                    columns << QStringList{c.text(1), c.text(2), c.text(3), c.text(4), c.text(5)}.join("|");
                  });
    shape.columns.insert(table, columns);
  }
  // SQLite keeps no statement for the indexes it creates itself for keys, so these are filtered
  // out.
  for (const auto& row : db.selectRows("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
    shape.indexes << std::get<QString>(row["sql"]);
  return shape;
}

QStringList allRows(sql::Connection& db) {
  QStringList rows;
  for (const auto& t : db.selectRows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    const QString table = std::get<QString>(t["name"]);
    db.forEachRow(QStringLiteral("SELECT * FROM %1").arg(schema::quotedIdentifier(table)), {},
                  [&](const sql::Statement& r) {
                    QStringList values{table};
                    for (int i = 0; i < r.columnCount(); ++i) values << r.columnName(i) + "=" + r.text(i);
                    rows << values.join(",");
                  });
  }
  // The SELECT above sets no row order, so sorting is what makes two results comparable.
  rows.sort();
  return rows;
}

} // namespace corvane::test
