/*
 * Asks the linked SQLite for its version and for proof that it has a cipher. The check runs on a
 * private in-memory database, so it touches no file and needs no key.
 */
#include "platform/sqlcipher_library.h"

#include <sqlcipher/sqlite3.h>

#include <memory>

namespace corvane {

QString SqlCipherLibrary::cipherVersion() {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and it must still be closed; closing
    // null does nothing.
    sqlite3_close(raw);
    throw SqlCipherUnavailableException(QStringLiteral("SQLite could not open a scratch database."));
  }
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  sqlite3_stmt* rawStatement = nullptr;
  if (sqlite3_prepare_v2(db.get(), "PRAGMA cipher_version", -1, &rawStatement, nullptr) != SQLITE_OK) {
    throw SqlCipherUnavailableException(QStringLiteral("The SQLite library cannot be asked for its cipher."));
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(rawStatement, sqlite3_finalize);
  QString version;
  if (sqlite3_step(statement.get()) == SQLITE_ROW) {
    version = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
  }
  if (version.isEmpty()) throw SqlCipherUnavailableException(QStringLiteral("The SQLite library has no cipher."));
  return version;
}

QString SqlCipherLibrary::sqliteVersion() { return QString::fromUtf8(sqlite3_libversion()); }

} // namespace corvane
