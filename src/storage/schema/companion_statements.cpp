/*
 * Builds an upsert statement and its arguments from one column map. Both functions walk the map in
 * the same order, so the placeholders and the values line up as long as the same unchanged map is
 * given to both.
 */
#include "storage/schema/companion_statements.h"

#include "app/log/errors.h"
#include "storage/schema/table_statements.h"

#include <QStringList>

namespace corvane::schema {

QString insertOrUpdateSql(const TableObject& table, const ColumnMap& values, const QStringList& keepStored) {
  QStringList names, placeholders, updates, key;
  for (const auto& column : table.primaryKey()) key << quotedIdentifier(column.name);
  for (const auto& entry : values) {
    // Names go into the SQL text itself, so an unknown one throws before anything is built from
    // it.
    if (!table.definition().column(entry.column.toStdString()))
      throw ArgumentError(QStringLiteral("unknown column for ") + table.actualTableName());
    const QString name = quotedIdentifier(entry.column);
    names << name;
    placeholders << QStringLiteral("?");
    if (key.contains(name)) continue;
    // The bare name is the stored value and "excluded" the new one: stored 3 with new 5 stays 3,
    // stored NULL becomes 5.
    updates << name + (keepStored.contains(entry.column)
                           ? QStringLiteral(" = COALESCE(") + name + QStringLiteral(", excluded.") + name + QLatin1Char(')')
                           : QStringLiteral(" = excluded.") + name);
  }
  QString sql = QStringLiteral("INSERT INTO ") + quotedIdentifier(table.actualTableName()) + QStringLiteral(" (") +
                names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) +
                QStringLiteral(") ON CONFLICT (") + key.join(QStringLiteral(", ")) + QStringLiteral(") DO ");
  // With key columns only there is nothing to set, and an empty SET list would be a syntax error.
  sql += updates.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", "));
  return sql;
}

sql::SqlArgs columnArgs(const ColumnMap& values) {
  sql::SqlArgs args;
  args.reserve(qsizetype(values.size()));
  for (const auto& entry : values) args.push_back(toSqlValue(entry.value));
  return args;
}

} // namespace corvane::schema
