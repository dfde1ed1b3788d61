/*
 * Copies result rows into two flat buffers: one cell per column in cells_, and the bytes of all
 * texts and blobs end to end in bytes_. append fills them while the statement stands on a row, and
 * value later rebuilds a single value from them without touching the statement.
 */
#include "storage/sql/copied_rows.h"

#include <sqlcipher/sqlite3.h>

namespace corvane::sql {

CopiedRows::CopiedRows(qsizetype rows, qsizetype bytes) : rowsRoom_(rows) { bytes_.reserve(bytes); }

void CopiedRows::append(const Statement& row) {
  const int count = sqlite3_column_count(row.stmt_);
  if (rows_ == 0) {
    columns_ = count;
    cells_.reserve(size_t(rowsRoom_ * columns_));
  }
  // One hold of the connection's lock for the whole row, as Statement::value takes for a value.
  sqlite3_mutex* lock = sqlite3_db_mutex(row.db_);
  sqlite3_mutex_enter(lock);
  for (int index = 0; index < columns_; ++index) {
    Cell cell;
    // The first row fixes the column count; a later, narrower row is padded with cells of type 0,
    // which value reads as NULL.
    if (index < count) {
      sqlite3_value* stored = sqlite3_column_value(row.stmt_, index);
      cell.type = sqlite3_value_type(stored);
      switch (cell.type) {
        case SQLITE_INTEGER: cell.integer = sqlite3_value_int64(stored); break;
        case SQLITE_FLOAT: cell.real = sqlite3_value_double(stored); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          const auto* data = cell.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(stored))
                                                      : static_cast<const char*>(sqlite3_value_blob(stored));
          // An offset stays valid when bytes_ grows and moves; a pointer would not.
          cell.offset = bytes_.size();
          cell.size = sqlite3_value_bytes(stored);
          bytes_.append(data, cell.size);
          break;
        }
        default: break;
      }
    }
    cells_.push_back(cell);
  }
  sqlite3_mutex_leave(lock);
  ++rows_;
}

SqlValue CopiedRows::value(qsizetype row, int column, QString& previousText) const {
  // Cells lie row after row: with 3 columns, row 2, column 1 is cell 2 * 3 + 1 = 7. Neither index
  // is checked.
  const Cell& cell = cells_[size_t(row * columns_ + column)];
  switch (cell.type) {
    case SQLITE_INTEGER: return cell.integer;
    case SQLITE_FLOAT: return cell.real;
    case SQLITE_TEXT: return sharedText(QUtf8StringView(bytes_.constData() + cell.offset, cell.size), previousText);
    case SQLITE_BLOB: return QByteArray(bytes_.constData() + cell.offset, cell.size);
    default: return {};
  }
}

} // namespace corvane::sql
