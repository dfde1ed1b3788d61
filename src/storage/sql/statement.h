#pragma once

#include "storage/sql/sql_value.h"

#include <QByteArrayView>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane::sql {

class CopiedRows;

// `text` as a value for a reader going down a column: equal to `previousText` (the column's text
// in the row before) it shares that string's memory; any other text is kept there for the next.
SqlValue sharedText(QUtf8StringView text, QString& previousText);

// One prepared statement. Move-only; finalised when destroyed. Values are bound by position
// (?1, ?2, ...); failures throw DatabaseError.
class Statement {
 public:
  Statement(sqlite3* db, const QString& sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Resets the statement, clears its bindings and binds `args`.
  void bindAll(const SqlArgs& args);
  void bind(int position, const SqlValue& value);

  // Runs to the next row: true while a row is available, false when done.
  bool step();
  // Resets after a run so the statement can be used again; keeps the bindings.
  void reset();

  int columnCount() const;
  QString columnName(int index) const;
  SqlValue value(int index) const;
  // As value(), for a reader going down a column: a text equal to `previousText` comes back as a
  // copy of it, sharing its memory, and any other text is kept there for the next row. Columns
  // whose rows mostly repeat a handful of texts then cost no allocation per row.
  SqlValue value(int index, QString& previousText) const;
  qint64 integer(int index) const;
  QString text(int index) const;
  // The UTF-8 bytes of a text column, valid until the next step; none for any other type. For
  // readers that scan the text without decoding it.
  std::optional<QByteArrayView> utf8(int index) const;
  // The current row under its result-column labels.
  SqlRow row() const;

 private:
  friend class CopiedRows;
  [[noreturn]] void fail(int code) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

} // namespace corvane::sql
