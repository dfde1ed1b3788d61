#pragma once

#include "storage/sql/connection.h"

#include <QMap>
#include <QSet>
#include <QString>

namespace corvane::test {

// Builds the tables of an older schema version as the upgrade steps describe them: each table and
// column exists only from the version that introduced it. Sets user_version.
void buildSchemaAtVersion(sql::Connection& db, int version);

// Tables with their columns (name, type, not-null, default, key position) and the index
// statements: what an upgraded database must share with a new one. Column order is left out, as
// upgrades append columns.
struct SchemaShape {
  QMap<QString, QSet<QString>> columns;
  QSet<QString> indexes;
  bool operator==(const SchemaShape&) const = default;
};
SchemaShape schemaShape(sql::Connection& db);

// Every row of every table, sorted, as text: to compare a database before and after.
QStringList allRows(sql::Connection& db);

} // namespace corvane::test
