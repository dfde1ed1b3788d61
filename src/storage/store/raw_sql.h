#pragma once

#include "storage/sql/connection.h"

namespace corvane::store {

// One raw statement with positional arguments, inside the running transaction when there is
// one. Its failure reaches the caller unchanged; it reports no table change to watchers.
void execute(sql::Connection& db, const QString& sql, const sql::SqlArgs& args = {});

// One raw SELECT: the rows in order, each a map from column name to value.
QList<sql::SqlRow> selectRows(sql::Connection& db, const QString& sql, const sql::SqlArgs& args = {});

} // namespace corvane::store
