/*
 * Forwards statements and queries unchanged to the given connection, adding no transaction or
 * error handling of its own.
 */
#include "storage/store/raw_sql.h"

namespace corvane::store {

void execute(sql::Connection& db, const QString& sql, const sql::SqlArgs& args) { db.execute(sql, args); }

QList<sql::SqlRow> selectRows(sql::Connection& db, const QString& sql, const sql::SqlArgs& args) {
  return db.selectRows(sql, args);
}

} // namespace corvane::store
