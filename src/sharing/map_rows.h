#pragma once

#include "sharing/share_transfer.h"
#include "storage/schema/column_definition.h"
#include "storage/sql/sql_value.h"

#include <QString>

#include <vector>

namespace corvane {

class AppDatabase;

// Every row of `table` that belongs to the map (the map's own row for `maps`), in the database's
// row order, by one statement.
QList<sql::SqlRow> selectMapRows(AppDatabase& database, const schema::TableDefinition& table, const QString& mapId);

// The map's deletion records as they travel, in the database's row order.
std::vector<ShareTombstone> readMapTombstones(AppDatabase& database, const QString& mapId);

} // namespace corvane
