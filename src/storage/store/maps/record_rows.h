#pragma once

#include "storage/schema/table_object.h"
#include "storage/sql/connection.h"
#include "storage/sql/copied_rows.h"

#include <QFuture>
#include <QList>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvane::store {

namespace detail {

// Where each column of R stands among a query's result columns (-1 when it is missing), found
// once per query from its first row, and the keys that name the columns in errors.
template <schema::RowRecord R>
struct RecordColumns {
  explicit RecordColumns(const sql::Statement& row) {
    for (const auto& column : R::kTable.columns) {
      keys << schema::toQString(column.name);
      int at = -1;
      for (int c = 0; c < row.columnCount() && at < 0; ++c)
        if (row.columnName(c) == keys.last()) at = c;
      positions.push_back(at);
    }
  }

  // One record, each column's stored value from `valueAt(result column, record column)`.
  template <class ValueAt>
  R read(ValueAt&& valueAt, schema::LocalTimes& times) const {
    return schema::readRecordFrom<R>(
        [&](size_t index, const schema::ColumnDefinition&) {
          const int at = positions[index];
          return std::pair<sql::SqlValue, const QString&>(at < 0 ? sql::SqlValue() : valueAt(at, index),
                                                          keys[qsizetype(index)]);
        },
        times);
  }

  std::vector<int> positions;
  QStringList keys;
};

} // namespace detail

// Calls `onRecord` with each row of a query read straight into a record of its table: each
// record column is found among the result columns once per query, not once per row, and a text
// equal to the one its column held in the row before shares that one's memory.
template <schema::RowRecord R, class OnRecord>
void forEachRecord(sql::Connection& db, const QString& sql, const sql::SqlArgs& args, OnRecord&& onRecord) {
  std::optional<detail::RecordColumns<R>> columns;
  std::vector<QString> previousTexts; // per record column
  schema::LocalTimes times;
  db.forEachRow(sql, args, [&](const sql::Statement& row) {
    if (!columns) {
      columns.emplace(row);
      previousTexts.resize(columns->positions.size());
    }
    onRecord(columns->read([&](int at, size_t index) { return row.value(at, previousTexts[index]); }, times));
  });
}

// The rows of a query read into records of their table, each turned by `convert` into the entry
// of the returned list at its row's place. The rows are stepped through here and copied out in
// batches; each batch is read into records and converted on a worker thread while the next is
// read, with a `State` of its own (a cache of what its rows share) handed to
// `convert(R&&, State&)`, which must be safe to call from several threads at once. `expected`,
// the rows the caller counted, is the room the list is given up front; any other count still
// gives every row. Throws what reading the records one by one would have thrown first.
template <schema::RowRecord R, class State, class Convert,
          class T = std::invoke_result_t<const Convert&, R&&, State&>>
QList<T> convertRecordsOnWorkers(sql::Connection& db, const QString& sql, const sql::SqlArgs& args,
                                 qsizetype expected, const Convert& convert) {
  constexpr qsizetype kBatchRows = 2048;
  QList<T> list;
  // Constructing the room touches every page of a large list: a worker does it while the first
  // rows are read.
  QFuture<void> room = QtConcurrent::run([&list, expected] { list.resize(expected); });
  std::optional<detail::RecordColumns<R>> columns;
  // Converts `rows` into the list from `first` on (the room is there); the first failure, if any.
  const auto convertRows = [&](const sql::CopiedRows& rows, qsizetype first) -> std::exception_ptr {
    try {
      State state;
      schema::LocalTimes times;
      std::vector<QString> previousTexts(columns->positions.size());
      // Distinct entries of an unshared list: workers write them side by side.
      T* entries = const_cast<T*>(std::as_const(list).constData()) + first;
      for (qsizetype row = 0; row < rows.size(); ++row)
        entries[row] = convert(
            columns->read([&](int at, size_t index) { return rows.value(row, at, previousTexts[index]); }, times),
            state);
      return {};
    } catch (...) {
      return std::current_exception();
    }
  };
  std::vector<QFuture<std::exception_ptr>> batches; // in row order
  struct WaitForAll {
    QFuture<void>& room;
    std::vector<QFuture<std::exception_ptr>>& batches;
    ~WaitForAll() {
      room.waitForFinished();
      for (auto& batch : batches) batch.waitForFinished();
    }
  } waitForAll{room, batches};

  auto pending = std::make_shared<sql::CopiedRows>(std::min(expected, kBatchRows));
  qsizetype pendingFirst = 0;
  std::exception_ptr readFailure;
  try {
    db.forEachRow(sql, args, [&](const sql::Statement& row) {
      if (!columns) columns.emplace(row);
      pending->append(row);
      // Rows past the counted room wait for the end, when the list can grow.
      if (pending->size() < kBatchRows || pendingFirst + kBatchRows > expected) return;
      // The next batch's rows likely take about as many bytes as these.
      const qsizetype bytes = pending->bytes();
      batches.push_back(QtConcurrent::run([&room, &convertRows, rows = std::move(pending), first = pendingFirst] {
        room.waitForFinished();
        return convertRows(*rows, first);
      }));
      pending = std::make_shared<sql::CopiedRows>(kBatchRows, bytes + bytes / 8);
      pendingFirst += kBatchRows;
    });
  } catch (...) {
    readFailure = std::current_exception();
  }
  room.waitForFinished();
  const qsizetype rows = pendingFirst + pending->size();
  const auto waitForBatches = [&] {
    for (auto& batch : batches) batch.waitForFinished();
  };
  // The last rows are converted here, beside the workers still busy, unless the list must grow
  // under them first.
  if (rows > expected) {
    waitForBatches();
    list.resize(rows);
  }
  const std::exception_ptr lastFailure = pending->size() > 0 ? convertRows(*pending, pendingFirst) : nullptr;
  waitForBatches();
  if (rows < expected) list.resize(rows);
  for (auto& batch : batches)
    if (const std::exception_ptr failure = batch.result()) std::rethrow_exception(failure);
  if (lastFailure) std::rethrow_exception(lastFailure);
  if (readFailure) std::rethrow_exception(readFailure);
  return list;
}

// The rows of a query as records of their table.
template <schema::RowRecord R>
QList<R> queryRecords(sql::Connection& db, const QString& sql, const sql::SqlArgs& args = {}) {
  QList<R> records;
  forEachRecord<R>(db, sql, args, [&](R&& record) { records.append(std::move(record)); });
  return records;
}

} // namespace corvane::store
