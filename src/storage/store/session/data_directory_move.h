#pragma once

#include "app/log/app_error.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane {

enum class MigrationErrorCode {
  diskFull,
  permissionDenied,
  sourceDatabaseLocked,
  destinationExists,
  databaseCorruption,
  networkPathUnavailable,
  unknown,
};
// "MigrationErrorCode." and the value's name.
QString enumName(MigrationErrorCode code);

// Why moving the data directory failed; the optional fields belong to the disk-full,
// permission-denied-with-a-path and size-mismatch cases.
class DatabaseMigrationException : public AppError {
 public:
  DatabaseMigrationException(MigrationErrorCode code, QString message);
  static DatabaseMigrationException diskFull(qint64 requiredBytes, qint64 availableBytes);
  static DatabaseMigrationException permissionDenied(QString path, QString message);
  static DatabaseMigrationException sourceLocked();
  static DatabaseMigrationException sizeMismatch(const QString& fileName, qint64 sourceSize, qint64 copiedSize);

  MigrationErrorCode code() const { return code_; }
  QString typeName() const override { return QStringLiteral("DatabaseMigrationException"); }
  // What the move screen tells the user.
  QString userMessage() const;

  std::optional<qint64> requiredBytes, availableBytes;
  std::optional<QString> path;
  std::optional<qint64> sourceSize, copiedSize;

 private:
  MigrationErrorCode code_;
};

struct MigrationResult {
  bool success = false;
  std::optional<DatabaseMigrationException> error;
  QString newDbPath;
  // The move failed after it had started: the old directory stays in use.
  bool rollbackPerformed = false;
  // The destination already held a database, which is now the one in use.
  bool switched = false;

  QString text() const;
};

// The user message of a failed move; "Unknown error" without an error.
QString migrationUserMessage(const std::optional<DatabaseMigrationException>& error);

// A byte count as "1023 B", "1.0 KB", "1.0 MB" or "1.0 GB".
QString formatByteSize(qint64 bytes);

// Places the database files of `source` in `destination`. When the destination already holds a
// database, nothing is copied and the result says `switched`. Otherwise the files are copied
// into a staging folder inside the destination, checked by size and by opening the copied
// database with `key`, and only then renamed into place, the database file last, so the
// destination never holds a database without its companions. A failure removes the staging
// folder and leaves the source untouched. The sources stay until `removeMovedSources`, which the
// caller runs once the new directory is saved as the one in use. Never throws. Blocking: run it
// on a worker while the database is closed.
MigrationResult moveDatabaseFiles(const QString& source, const QString& destination, const QByteArray& key);
MigrationResult failedMove(DatabaseMigrationException error);
// Deletes the data files left in the old directory; a failure is logged and leaves them.
void removeMovedSources(const QString& source);

} // namespace corvane
