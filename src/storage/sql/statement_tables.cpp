/*
 * Finds out which tables a statement touches by listening to SQLite's authorizer callback while
 * the statement is compiled. prepareNotingTables() installs noteTable() for that one prepare, and
 * each action reported adds a table name or raises a flag in the caller's StatementTables. Nothing
 * is cleared first, so a set passed in twice holds the tables of both statements.
 */
#include "storage/sql/statement_tables.h"

#include <sqlcipher/sqlite3.h>

namespace corvane::sql {

namespace {

int noteTable(void* context, int action, const char* first, const char*, const char*, const char*) {
  auto& tables = *static_cast<StatementTables*>(context);
  switch (action) {
    // The first name is the table's; a query that reads no column of a table still names it.
    case SQLITE_READ:
    case SQLITE_UPDATE:
    case SQLITE_INSERT:
    case SQLITE_DELETE:
      // SQLite reports a read for each column used, so one table may arrive many times; the set
      // keeps its name once.
      if (first) tables.names.insert(QString::fromUtf8(first));
      break;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      // These name no table to note: the tables a SELECT reads arrive as reads of their own.
      break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
      tables.changesSchema = true;
      // With `unknown` set, meet() is true against any other statement, whatever the names.
      tables.unknown = true;
      break;
    default:
      tables.unknown = true;
  }
  // The callback only observes; any other answer would make SQLite refuse the action or hide the
  // column.
  return SQLITE_OK;
}

} // namespace

void StatementTables::add(const StatementTables& other) {
  names.unite(other.names);
  unknown = unknown || other.unknown;
  changesSchema = changesSchema || other.changesSchema;
}

std::unique_ptr<Statement> prepareNotingTables(sqlite3* db, const QString& sql, StatementTables& tables) {
  sqlite3_set_authorizer(db, noteTable, &tables);
  // Removes the callback after the return value is built, and also when the Statement constructor
  // throws. Otherwise the connection would keep a pointer to `tables` beyond this call.
  struct Unset {
    sqlite3* db;
    ~Unset() { sqlite3_set_authorizer(db, nullptr, nullptr); }
  } unset{db};
  return std::make_unique<Statement>(db, sql);
}

} // namespace corvane::sql
