#pragma once

#include "app/log/app_error.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::sql {
class Connection;
}

namespace corvane {

class MasterKey;

class SqlCipherUnavailableException : public AppError {
 public:
  explicit SqlCipherUnavailableException(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("SqlCipherUnavailableException"); }
};

// True exactly when the file exists, has at least 16 bytes and starts with the plain SQLite
// signature "SQLite format 3" and a zero byte.
bool isPlaintextDatabaseFile(const QString& path);

// Throws SqlCipherUnavailableException unless "PRAGMA cipher_version" names a cipher: a build
// against plain sqlite3 would otherwise read and write unencrypted data.
void requireCipherSupport(sql::Connection& db);

// Whether this build can decrypt databases at all; logs when the library cannot even open an
// in-memory database.
bool isCipherAvailable();

// Opens `path` keyed with `key`, refuses a build without the cipher, sets the busy timeout and
// puts the file in write-ahead-log mode with a sync at every commit. The key reaches the engine
// through its key call, never through SQL text.
std::unique_ptr<sql::Connection> openKeyedDatabase(const QString& path, const MasterKey& key);

// The raw-key text x'<64 hex digits>' that SQLCipher takes for an attached database; bound as a
// parameter, never spliced into SQL. The caller zero-fills it.
QByteArray rawKeyText(const QByteArray& keyBytes);

// Copies the whole database at `source` (keyed with `sourceKey`, or plaintext without one) into a
// new file `target` keyed with `targetKey`, through an attached database and sqlcipher_export.
// Then writes the source's write-ahead log into its file, so the file alone holds every row;
// DatabaseError (SQLITE_BUSY) when another connection keeps it from that.
// Blocking: call it on a worker. The connection is closed on every path.
void exportDatabase(const QString& source, const std::optional<QByteArray>& sourceKey, const QString& target,
                    const QByteArray& targetKey);

// Opens `path` with `key` and reads its schema; throws when it does not open.
void verifyDatabaseOpens(const QString& path, const QByteArray& key);

} // namespace corvane
