#pragma once

#include "storage/schema/table_definitions.h"
#include "storage/sql/connection.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace corvane::schema {

// The schema version of this build.
inline constexpr int kSchemaVersion = 14;

bool tableExists(sql::Connection& db, const TableDefinition& table);
bool columnExists(sql::Connection& db, const TableDefinition& table, std::string_view column);

// The synced tables that exist now, in their fixed order.
QList<const TableDefinition*> presentSyncedTables(sql::Connection& db);

// Column names per existing table. Only the schema's own tables are read, so no name found in the
// file is ever written into SQL.
QMap<QString, QSet<QString>> readTableColumns(sql::Connection& db);

// Row counts per existing table of the schema.
QMap<QString, qint64> countTableRows(sql::Connection& db);

} // namespace corvane::schema
