#pragma once

#include "storage/sql/statement.h"

#include <QSet>
#include <QString>

#include <memory>

struct sqlite3;

namespace corvane::sql {

// The tables a prepared statement reads or writes, its triggers' included, as the engine names them
// while it prepares the statement. `unknown` when it does anything else that could reach a table's
// rows (a pragma, a change of the schema, an attached file): such a statement is taken to touch all.
struct StatementTables {
  QSet<QString> names;
  bool unknown = false;
  bool changesSchema = false; // creates, drops or alters a table, an index, a view or a trigger

  // Whether a statement touching `other` could see or change what one touching these does.
  bool meet(const StatementTables& other) const { return unknown || other.unknown || names.intersects(other.names); }
  void add(const StatementTables& other);
};

// Prepares `sql` on `db` and notes the tables it touches. The database may have no authorizer of
// its own: this one is set for the prepare and taken away after it.
std::unique_ptr<Statement> prepareNotingTables(sqlite3* db, const QString& sql, StatementTables& tables);

} // namespace corvane::sql
