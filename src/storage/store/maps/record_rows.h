#pragma once

#include "storage/schema/table_object.h"
#include "storage/sql/connection.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace corvane::store {

// Calls `onRecord` with each row of a query read straight into a record of its table: each
// record column is found among the result columns once per query, not once per row, and a text
// equal to the one its column held in the row before shares that one's memory.
template <schema::RowRecord R, class OnRecord>
void forEachRecord(sql::Connection& db, const QString& sql, const sql::SqlArgs& args, OnRecord&& onRecord) {
  std::vector<int> positions;  // the result column of each record column; -1 when it is missing
  QStringList keys;
  std::vector<QString> previousTexts;  // per record column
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
      previousTexts.resize(positions.size());
    }
    onRecord(schema::readRecordFrom<R>(
        [&](size_t index, const schema::ColumnDefinition&) {
          const int at = positions[index];
          return std::pair<sql::SqlValue, const QString&>(at < 0 ? sql::SqlValue() : row.value(at, previousTexts[index]),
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
