#pragma once

#include "storage/schema/column_definition.h"

#include <QString>

namespace corvane::schema {

// A column definition: the quoted name, the SQL type, NOT NULL or NULL, the default, the constraint.
QString columnDefinitionSql(const ColumnDefinition& column);

// "CREATE TABLE IF NOT EXISTS "t" (columns, PRIMARY KEY ("k"));" -- the key clause is left out when
// the key is declared by an auto-increment column.
QString createTableSql(const TableDefinition& table);

// "ALTER TABLE "t" ADD COLUMN <definition>;"
QString addColumnSql(const TableDefinition& table, const ColumnDefinition& column);

// A name from the schema's own lists written as an SQL identifier.
QString quotedIdentifier(const QString& name);

} // namespace corvane::schema
