#pragma once

#include "storage/sql/sql_value.h"
#include "storage/sql/statement.h"

#include <QByteArray>

#include <vector>

namespace corvane::sql {

// Rows of a result copied out of the engine as it holds them (texts and blobs as their bytes), so
// that turning them into values can wait, or run on another thread, while the statement steps on.
class CopiedRows {
 public:
  // Room for `rows` rows whose texts and blobs take `bytes` bytes, so that copying them in grows
  // nothing.
  explicit CopiedRows(qsizetype rows = 0, qsizetype bytes = 0);
  // Copies every column of the row `row` is positioned on.
  void append(const Statement& row);
  qsizetype size() const { return rows_; }
  qsizetype bytes() const { return bytes_.size(); }
  // Column `column` of the `row`-th copied row, as Statement::value(column, previousText) gave it
  // while the statement stood on that row.
  SqlValue value(qsizetype row, int column, QString& previousText) const;

 private:
  struct Cell {
    int type = 0;
    int size = 0; // of a text's or blob's bytes
    union {
      qint64 integer = 0;
      double real;
      qsizetype offset; // of a text's or blob's bytes in bytes_
    };
  };

  qsizetype rowsRoom_ = 0;
  int columns_ = 0;
  qsizetype rows_ = 0;
  std::vector<Cell> cells_;
  QByteArray bytes_;
};

} // namespace corvane::sql
