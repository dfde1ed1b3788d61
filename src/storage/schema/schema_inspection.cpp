#include "storage/schema/schema_inspection.h"

#include "storage/schema/table_statements.h"

namespace corvane::schema {

namespace {

QString tableInfoSql(const TableDefinition& table) {
  return QStringLiteral("PRAGMA table_info(") + quotedIdentifier(toQString(table.name)) + QLatin1Char(')');
}

} // namespace

// The type condition keeps a view of the same name from counting as a table.
bool tableExists(sql::Connection& db, const TableDefinition& table) {
  return !db.selectRows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ? LIMIT 1"),
                        {QStringLiteral("table"), toQString(table.name)})
              .isEmpty();
}

// Field 1 of a table_info row is the column name; a missing table yields no rows and therefore
// false.
bool columnExists(sql::Connection& db, const TableDefinition& table, std::string_view column) {
  bool found = false;
  db.forEachRow(tableInfoSql(table), {}, [&](const sql::Statement& row) {
    if (row.text(1) == toQString(column)) found = true;
  });
  return found;
}

// The result keeps the order of kSyncedTables.
QList<const TableDefinition*> presentSyncedTables(sql::Connection& db) {
  QList<const TableDefinition*> present;
  for (const auto* table : kSyncedTables)
    if (tableExists(db, *table)) present.push_back(table);
  return present;
}

QMap<QString, QSet<QString>> readTableColumns(sql::Connection& db) {
  QMap<QString, QSet<QString>> columns;
  for (const auto* table : kAllTables) {
    QSet<QString> names;
    db.forEachRow(tableInfoSql(*table), {}, [&](const sql::Statement& row) { names.insert(row.text(1)); });
    // PRAGMA table_info gives no rows for a table that does not exist.
    if (!names.isEmpty()) columns.insert(toQString(table->name), names);
  }
  return columns;
}

QMap<QString, qint64> countTableRows(sql::Connection& db) {
  QMap<QString, qint64> counts;
  for (const auto* table : kAllTables) {
    // Selecting from a missing table would fail, so it gets no entry, whereas an empty table gets
    // 0.
    if (!tableExists(db, *table)) continue;
    const QString name = toQString(table->name);
    db.forEachRow(QStringLiteral("SELECT COUNT(*) AS n FROM ") + quotedIdentifier(name), {},
                  [&](const sql::Statement& row) { counts.insert(name, row.integer(0)); });
  }
  return counts;
}

} // namespace corvane::schema
