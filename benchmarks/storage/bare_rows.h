#pragma once

#include "storage/sql/connection.h"
#include "storage/sql/statement.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

namespace corvane::bench {

// Inserts rows as they are, one prepared statement per table, column by column: the floor of
// any write of whole maps.
inline void insertAll(sql::Connection& db, const QString& table, const QList<sql::SqlRow>& rows) {
  if (rows.isEmpty()) return;
  const QStringList columns = rows.first().keys();
  sql::Statement statement(db.handle(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(table, columns.join(QStringLiteral(", ")),
                                                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
  for (const auto& row : rows) {
    sql::SqlArgs args;
    for (const auto& column : columns) args.push_back(row.value(column));
    statement.bindAll(args);
    statement.step();
  }
}

// Steps a query to its end, touching every column of every row: the floor of any read. The
// number of rows.
inline qint64 readAll(sql::Connection& db, const QString& sql, const sql::SqlArgs& args) {
  sql::Statement statement(db.handle(), sql);
  statement.bindAll(args);
  qint64 rows = 0;
  while (statement.step()) {
    for (int c = 0; c < statement.columnCount(); ++c) benchmark::DoNotOptimize(statement.value(c));
    ++rows;
  }
  return rows;
}

} // namespace corvane::bench
