#pragma once

#include "storage/schema/table_object.h"
#include "storage/sql/connection.h"
#include "storage/sql/copied_rows.h"

#include <QFuture>
#include <QList>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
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

namespace detail {

// One query's rows stepped through on a connection and copied out in batches, each read into
// records and converted on a worker thread into the entries of a list from `offset` on while the
// next is read, with a `State` of its own (a cache of what its rows share). Batches go to workers
// only within `expected` rows; the rows past it wait in `pending` for the caller.
template <schema::RowRecord R, class State, class Convert, class T>
struct BatchedRecords {
  static constexpr qsizetype kBatchRows = 2048;

  BatchedRecords(const Convert& convert, QFuture<void>& room, QList<T>& list, qsizetype offset, qsizetype expected)
      : convert(convert), room(room), list(list), offset(offset), expected(expected),
        pending(std::make_shared<sql::CopiedRows>(std::min(expected, kBatchRows))) {}
  BatchedRecords(const BatchedRecords&) = delete;
  BatchedRecords& operator=(const BatchedRecords&) = delete;
  ~BatchedRecords() { waitForBatches(); }

  void step(sql::Connection& db, const QString& sql, const sql::SqlArgs& args) {
    try {
      db.forEachRow(sql, args, [&](const sql::Statement& row) {
        if (!columns) columns.emplace(row);
        pending->append(row);
        // Rows past the counted room wait for the end, when the list can grow.
        if (pending->size() < kBatchRows || pendingFirst + kBatchRows > expected) return;
        // The next batch's rows likely take about as many bytes as these.
        const qsizetype bytes = pending->bytes();
        batches.push_back(QtConcurrent::run([this, rows = std::move(pending), first = pendingFirst] {
          room.waitForFinished();
          return convertRows(*rows, first);
        }));
        pending = std::make_shared<sql::CopiedRows>(kBatchRows, bytes + bytes / 8);
        pendingFirst += kBatchRows;
      });
    } catch (...) {
      readFailure = std::current_exception();
    }
  }
  qsizetype rows() const { return pendingFirst + pending->size(); }
  // Converts the rows still pending (their room must be there); the first failure, if any.
  std::exception_ptr convertPending() { return pending->size() > 0 ? convertRows(*pending, pendingFirst) : nullptr; }
  void waitForBatches() {
    for (auto& batch : batches) batch.waitForFinished();
  }
  // Throws what reading the rows one by one would have thrown first, the pending rows' failure
  // given.
  void rethrowFirst(const std::exception_ptr& pendingFailure) {
    for (auto& batch : batches)
      if (const std::exception_ptr failure = batch.result()) std::rethrow_exception(failure);
    if (pendingFailure) std::rethrow_exception(pendingFailure);
    if (readFailure) std::rethrow_exception(readFailure);
  }

  // Converts `rows` into the list from `first` on (the room is there); the first failure, if any.
  std::exception_ptr convertRows(const sql::CopiedRows& rows, qsizetype first) {
    try {
      State state;
      schema::LocalTimes times;
      std::vector<QString> previousTexts(columns->positions.size());
      // Distinct entries of an unshared list: workers write them side by side.
      T* entries = const_cast<T*>(std::as_const(list).constData()) + offset + first;
      for (qsizetype row = 0; row < rows.size(); ++row)
        entries[row] = convert(
            columns->read([&](int at, size_t index) { return rows.value(row, at, previousTexts[index]); }, times),
            state);
      return {};
    } catch (...) {
      return std::current_exception();
    }
  }

  const Convert& convert;
  QFuture<void>& room;
  QList<T>& list;
  const qsizetype offset;
  const qsizetype expected;
  std::optional<RecordColumns<R>> columns;
  std::vector<QFuture<std::exception_ptr>> batches; // in row order
  std::shared_ptr<sql::CopiedRows> pending;
  qsizetype pendingFirst = 0;
  std::exception_ptr readFailure;
};

} // namespace detail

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
  QList<T> list;
  // Constructing the room touches every page of a large list: a worker does it while the first
  // rows are read.
  QFuture<void> room = QtConcurrent::run([&list, expected] { list.resize(expected); });
  struct WaitForRoom {
    QFuture<void>& room;
    ~WaitForRoom() { room.waitForFinished(); }
  } waitForRoom{room};
  detail::BatchedRecords<R, State, Convert, T> read(convert, room, list, 0, expected);
  read.step(db, sql, args);
  room.waitForFinished();
  const qsizetype rows = read.rows();
  // The last rows are converted here, beside the workers still busy, unless the list must grow
  // under them first.
  if (rows > expected) {
    read.waitForBatches();
    list.resize(rows);
  }
  const std::exception_ptr lastFailure = read.convertPending();
  read.waitForBatches();
  if (rows < expected) list.resize(rows);
  read.rethrowFirst(lastFailure);
  return list;
}

// The same for rows in two parts of their order, each with its own query and its exact count: the
// first part's rows are stepped through on `db` here while `elsewhere` runs the second part's on a
// connection and thread of its own, both converted into one list, the second part after the
// first. Both connections must see the same rows (no write may come between their reads). None
// when a part's rows are not as many as counted, or the other connection cannot be used; else
// throws what reading the records of both parts one by one would have thrown first.
using OtherConnection = std::function<QFuture<std::exception_ptr>(std::function<void(sql::Connection&)>)>;
template <schema::RowRecord R, class State, class Convert,
          class T = std::invoke_result_t<const Convert&, R&&, State&>>
std::optional<QList<T>> convertRecordsInTwoParts(sql::Connection& db, const OtherConnection& elsewhere,
                                                 const std::array<QString, 2>& sql, const sql::SqlArgs& args,
                                                 const std::array<qsizetype, 2>& counts, const Convert& convert) {
  QList<T> list;
  QFuture<void> room = QtConcurrent::run([&list, counts] { list.resize(counts[0] + counts[1]); });
  struct WaitForRoom {
    QFuture<void>& room;
    ~WaitForRoom() { room.waitForFinished(); }
  } waitForRoom{room};
  detail::BatchedRecords<R, State, Convert, T> first(convert, room, list, 0, counts[0]);
  detail::BatchedRecords<R, State, Convert, T> second(convert, room, list, counts[0], counts[1]);
  QFuture<std::exception_ptr> secondRead;
  try {
    secondRead = elsewhere([&](sql::Connection& other) { second.step(other, sql[1], args); });
  } catch (...) {
    return std::nullopt;
  }
  struct WaitForSecond {
    QFuture<std::exception_ptr>& read;
    ~WaitForSecond() { read.waitForFinished(); }
  } waitForSecond{secondRead};
  first.step(db, sql[0], args);
  secondRead.waitForFinished();
  room.waitForFinished();
  if (secondRead.result() || first.rows() != counts[0] || second.rows() != counts[1]) return std::nullopt;
  const std::exception_ptr firstFailure = first.convertPending();
  const std::exception_ptr secondFailure = second.convertPending();
  first.waitForBatches();
  second.waitForBatches();
  first.rethrowFirst(firstFailure);
  second.rethrowFirst(secondFailure);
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
