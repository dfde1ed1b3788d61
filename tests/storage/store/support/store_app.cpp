/*
 * Wires the store's services for tests and reads or writes a small keepsake table, by which a test
 * can tell whether a database kept its content. The plaintext helpers call SQLite directly without
 * a key, while readKeepsake goes through the application's own connection.
 */
#include "store_app.h"

#include "storage/sql/connection.h"

#include <QCoreApplication>
#include <QDir>

#include <sqlcipher/sqlite3.h>

#include <stdexcept>

namespace corvane::test {

// The two lambdas use session, which is built last, so neither may be called while database and
// settings are being constructed.
StoreApp::StoreApp(const QString& root, SecureStorage& storage, std::chrono::milliseconds openTimeLimit)
    : preferences(root + QStringLiteral("/preferences.ini")),
      database(keys, [this] { return session.dataDirectory(); }),
      settings(keys, [this] { return session.dataDirectory(); }),
      session({keys, storage, preferences, database, settings, root + QStringLiteral("/data")}, openTimeLimit) {}

// Sleeps until an event arrives instead of spinning.
EncryptionPhase StoreApp::startAndSettle() {
  session.start();
  while (session.state().status == EncryptionPhase::loading) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return session.state().status;
}

namespace {
// ROW and DONE are normal results of a step. The message is read from db, so check before closing
// it.
void check(sqlite3* db, int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}
} // namespace

void writePlaintextDatabase(const QString& path, const QString& value) {
  sqlite3* db = nullptr;
  check(db, sqlite3_open(path.toUtf8().constData(), &db));
  // The value goes into the SQL text as it is, so it must not contain a single quote.
  const QByteArray sql = "CREATE TABLE keepsake (value TEXT); INSERT INTO keepsake VALUES ('" + value.toUtf8() + "');";
  check(db, sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr));
  sqlite3_close(db);
}

QString readPlaintextKeepsake(const QString& path) {
  sqlite3* db = nullptr;
  // Read-only, so a missing file is an error and not a new empty database.
  check(db, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr));
  sqlite3_stmt* statement = nullptr;
  QString value;
  // SQLite first reads the file here, so an encrypted one gives an empty string, not an exception.
  if (sqlite3_prepare_v2(db, "SELECT value FROM keepsake", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  // An unfinalized statement would keep sqlite3_close from closing the database.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

QString readKeepsake(const QString& path, const QByteArray& key) {
  auto db = sql::Connection::open(path, key);
  const auto rows = db->selectRows(QStringLiteral("SELECT value FROM keepsake"));
  return rows.isEmpty() ? QString() : std::get<QString>(rows.first().value(QStringLiteral("value")));
}

} // namespace corvane::test
