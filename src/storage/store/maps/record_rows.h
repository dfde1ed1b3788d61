#pragma once

#include "storage/schema/table_object.h"

#include <QList>

namespace corvane::store {

// Result rows read into the records of their table.
template <schema::RowRecord R>
QList<R> readRecords(const QList<sql::SqlRow>& rows) {
  const auto& table = schema::RecordTable<R>::instance();
  QList<R> records;
  records.reserve(rows.size());
  for (const auto& row : rows) records.append(table.readRow(row));
  return records;
}

} // namespace corvane::store
