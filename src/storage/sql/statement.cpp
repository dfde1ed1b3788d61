/*
 * Compiles one SQL text into a SQLite statement and carries values in and out of it. A run goes
 * bindAll(), then step() until it returns false, with the column readers used while step() has
 * returned true; reset() or the next bindAll() starts over. Error codes from preparing, binding
 * and stepping end in throwFor(), which turns them into a DatabaseError.
 */
#include "storage/sql/statement.h"

#include "storage/sql/database_error.h"

#include <sqlcipher/sqlite3.h>

namespace corvane::sql {

namespace {

// With a handle, the message and code are those of the connection's latest error, so this has to
// run before another call on the connection replaces them. The extended code is the finer one: a
// broken unique constraint gives 2067 where the plain code is 19.
[[noreturn]] void throwFor(sqlite3* db, int code) {
  const int extended = db ? sqlite3_extended_errcode(db) : code;
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw DatabaseError(QString::fromUtf8(message), extended ? extended : code);
}

} // namespace

SqlValue sharedText(QUtf8StringView text, QString& previousText) {
  // A null string compares equal to an empty text, so without the isNull() test an empty first
  // cell would come back as a null string instead of an empty one.
  if (previousText.isNull() || !QAnyStringView::equal(text, previousText)) previousText = text.toString();
  return previousText;
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
  const QByteArray text = sql.toUtf8();
  const int rc = sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  if (rc != SQLITE_OK) throwFor(db_, rc);
  // SQLite reports success with a null statement for a text that is blank or holds only comments.
  // Throwing here lets the other methods count on a non-null stmt_.
  if (!stmt_) throw DatabaseError(QStringLiteral("empty statement"), SQLITE_MISUSE);
}

// The source gives up its statement, so its destructor skips the finalize and the handle is
// released once.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::fail(int code) const { throwFor(db_, code); }

void Statement::bindAll(const SqlArgs& args) {
  // SQLite refuses to bind to a statement in the middle of a run, so the reset comes first. A
  // reset keeps old bindings; clearing them leaves parameters past the end of `args` NULL instead
  // of holding the last run's values.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  // SQLite counts parameters from 1: args[0] goes to ?1.
  for (int i = 0; i < args.size(); ++i) bind(i + 1, args[i]);
}

void Statement::bind(int position, const SqlValue& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(value)) {
    rc = sqlite3_bind_null(stmt_, position);
  } else if (auto i = std::get_if<qint64>(&value)) {
    rc = sqlite3_bind_int64(stmt_, position, *i);
  } else if (auto d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, position, *d);
  } else if (auto t = std::get_if<QString>(&value)) {
    const QByteArray utf8 = t->toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; `utf8` is gone at the end of
    // this branch, long before the statement runs.
    rc = sqlite3_bind_text64(stmt_, position, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
  } else if (auto b = std::get_if<QByteArray>(&value)) {
    rc = sqlite3_bind_blob64(stmt_, position, b->constData(), sqlite3_uint64(b->size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) fail(rc);
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Ends the failed run so the statement can be used again. The reset leaves the step's error on
  // the connection, where fail() reads it.
  sqlite3_reset(stmt_);
  fail(rc);
}

void Statement::reset() { sqlite3_reset(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int index) const { return QString::fromUtf8(sqlite3_column_name(stmt_, index)); }

qint64 Statement::integer(int index) const { return sqlite3_column_int64(stmt_, index); }

QString Statement::text(int index) const {
  // The text is fetched before its length, because fetching may convert the value to UTF-8 and the
  // length must count the converted bytes. A NULL column gives a null string.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, index));
}

std::optional<QByteArrayView> Statement::utf8(int index) const {
  // The type is asked first: reading the text of a number would convert it, after which its type
  // is no longer defined.
  if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) return std::nullopt;
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  return QByteArrayView(data, sqlite3_column_bytes(stmt_, index));
}

SqlValue Statement::value(int index) const {
  QString unshared;
  return value(index, unshared);
}

SqlValue Statement::value(int index, QString& previousText) const {
  // The connection's lock is taken once for the whole value: each sqlite3_column_* call would
  // take it again (a type, a text and a length per value), which a wide row pays per column.
  // Held, the column's value may be read through the sqlite3_value_* calls, which take no lock.
  sqlite3_mutex* lock = sqlite3_db_mutex(db_);
  sqlite3_mutex_enter(lock);
  sqlite3_value* cell = sqlite3_column_value(stmt_, index);
  SqlValue value;
  switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER: value = qint64(sqlite3_value_int64(cell)); break;
    case SQLITE_FLOAT: value = sqlite3_value_double(cell); break;
    case SQLITE_TEXT:
      value = sharedText(
          QUtf8StringView(reinterpret_cast<const char*>(sqlite3_value_text(cell)), sqlite3_value_bytes(cell)),
          previousText);
      break;
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_value_blob(cell));
      // SQLite hands out a null pointer for a zero-length blob; the result is still a byte array,
      // not the value of a NULL column.
      value = QByteArray(data, sqlite3_value_bytes(cell));
      break;
    }
    default: break;
  }
  sqlite3_mutex_leave(lock);
  return value;
}

// Needs a current row, so step() must have returned true. Texts and blobs are copied out, so the
// row stays usable after the next step.
SqlRow Statement::row() const {
  SqlRow row;
  const int count = columnCount();
  row.reserve(count);
  for (int i = 0; i < count; ++i) row.insert(columnName(i), value(i));
  return row;
}

} // namespace corvane::sql
