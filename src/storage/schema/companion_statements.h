#pragma once

#include "storage/schema/table_object.h"

namespace corvane::schema {

// "INSERT INTO "t" ("a", "b") VALUES (?, ?) ON CONFLICT ("k") DO UPDATE SET "b" = excluded."b"":
// inserts the columns of `values`, or, when a row with the same key exists, changes exactly those
// columns (the key columns stay), but that an update keeps the stored value of a column of
// `keepStored` unless it is null. Column names come from the table's definition only.
QString insertOrUpdateSql(const TableObject& table, const ColumnMap& values, const QStringList& keepStored = {});

// The values of a column map as statement arguments, in the same order.
sql::SqlArgs columnArgs(const ColumnMap& values);

} // namespace corvane::schema
