#pragma once

#include "sharing/share_transfer.h"
#include "storage/schema/column_definition.h"
#include "storage/sql/sql_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace corvane {

// Local row id to the origin id it travels under, for every row of the map's synced tables.
using OriginIds = QHash<QString, QString>;

// The row's origin_id, or its id when that is null.
QString originIdOf(const sql::SqlRow& row);

// The row as it travels: its columns without the local-only ones, references and id lists as
// origin ids, "node:" links pointing at origin ids (null when the target is no row of the map),
// and the keys kept in its ext_json. Built from the table's column list, never from the stored
// row's hash order, so the manifest is the same on every run. `whole` keeps the map's
// properties, which a branch leaves behind.
ShareRow toWireRow(const schema::TableDefinition& table, const sql::SqlRow& row, const OriginIds& origins, bool whole);

// Appends, in their stored order, the members of the ext_json object that name none of the
// table's columns: a real column wins, and a left-out column stays out. `wire` holds only column
// keys. Null, empty, unreadable
// or non-object text adds nothing.
void mergeExtJson(ShareRow& wire, const sql::SqlValue& extJson, const schema::TableDefinition& table);

// The text elements of a JSON list column; empty when absent, not a list or unreadable.
QStringList decodeIdList(const sql::SqlValue& column);

} // namespace corvane
