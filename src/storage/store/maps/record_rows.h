#pragma once

#include "storage/schema/table_object.h"
#include "storage/sql/connection.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace corvane::store {

// Calls `onRecord` with each row of a query read straight into a record of its table: each
// record column is found among the result columns once per query, not once per row.
template <schema::RowRecord R, class OnRecord>
void forEachRecord(sql::Connection& db, const QString& sql, const sql::SqlArgs& args, OnRecord&& onRecord) {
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
    onRecord(schema::readRecordFrom<R>(
        [&](size_t index, const schema::ColumnDefinition&) {
          const int at = positions[index];
          return std::pair<sql::SqlValue, const QString&>(at < 0 ? sql::SqlValue() : row.value(at),
                                                          keys[qsizetype(index)]);
        },
        times));
  });
}

// The rows of a query as records of their table.
template <schema::RowRecord R>
QList<R> queryRecords(sql::Connection& db, const QString& sql, const sql::SqlArgs& args = {}) {
  QList<R> records;
  forEachRecord<R>(db, sql, args, [&](R&& record) { records.append(std::move(record)); });
  return records;
}

} // namespace corvane::store
