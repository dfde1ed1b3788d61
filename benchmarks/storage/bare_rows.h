#pragma once

#include "storage/sql/connection.h"
#include "storage/sql/statement.h"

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

} // namespace corvane::bench
