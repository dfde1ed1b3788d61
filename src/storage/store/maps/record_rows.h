#pragma once

#include "storage/schema/table_object.h"
#include "storage/sql/connection.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace corvane::store {

// The rows of a query read straight into the records of their table: each record column is
// found among the result columns once per query, not once per row.
template <schema::RowRecord R>
QList<R> queryRecords(sql::Connection& db, const QString& sql, const sql::SqlArgs& args = {}) {
  QList<R> records;
  std::vector<int> positions;  // the result column of each record column; -1 when it is missing
  QStringList keys;
  schema::LocalTimes times;
  db.forEachRow(sql, args, [&](const sql::Statement& row) {
    if (positions.empty()) {
      for (const auto& column : R::kTable.columns) {
        keys << schema::toQString(column.name);
        int at = -1;
        for (int c = 0; c < row.columnCount() && at < 0; ++c)
          if (row.columnName(c) == keys.last()) at = c;
        positions.push_back(at);
      }
    }
    records.append(schema::readRecordFrom<R>(
        [&](size_t index, const schema::ColumnDefinition&) {
          const int at = positions[index];
          return std::pair<std::optional<sql::SqlValue>, const QString&>(
              at < 0 ? std::nullopt : std::optional<sql::SqlValue>(row.value(at)), keys[qsizetype(index)]);
        },
        times));
  });
  return records;
}

} // namespace corvane::store
