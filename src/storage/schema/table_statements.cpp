/*
 * Builds the SQL text for creating a table and for adding a column. Both statements take their
 * column text from columnDefinitionSql, so a column reads the same whichever way it arrives.
 * Nothing is run here.
 */
#include "storage/schema/table_statements.h"

#include <QStringList>

namespace corvane::schema {

QString quotedIdentifier(const QString& name) {
  QString quoted = name;
  // An inner quote is doubled so it can't end the identifier early: a"b becomes "a""b".
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString columnDefinitionSql(const ColumnDefinition& column) {
  QString sql = quotedIdentifier(toQString(column.name)) + QLatin1Char(' ') + toQString(sqlType(column.kind));
  sql += column.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
  // Default and constraint go in exactly as written, so a text default must already carry its own
  // SQL quotes.
  if (!column.defaultLiteral.empty()) sql += QStringLiteral(" DEFAULT ") + toQString(column.defaultLiteral);
  if (!column.constraint.empty()) sql += QLatin1Char(' ') + toQString(column.constraint);
  return sql;
}

QString createTableSql(const TableDefinition& table) {
  QStringList parts;
  for (const auto& column : table.columns) parts << columnDefinitionSql(column);
  if (!table.primaryKey.empty()) {
    QStringList key;
    for (auto name : table.primaryKey) key << quotedIdentifier(toQString(name));
    parts << QStringLiteral("PRIMARY KEY (") + key.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quotedIdentifier(toQString(table.name)) + QStringLiteral(" (") +
         parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// SQLite refuses to add a NOT NULL column that has no non-null default.
QString addColumnSql(const TableDefinition& table, const ColumnDefinition& column) {
  return QStringLiteral("ALTER TABLE ") + quotedIdentifier(toQString(table.name)) + QStringLiteral(" ADD COLUMN ") +
         columnDefinitionSql(column) + QLatin1Char(';');
}

} // namespace corvane::schema
