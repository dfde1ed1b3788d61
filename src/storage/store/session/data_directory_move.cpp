/*
 * Moves the application's data files to another folder by copying them into a staging folder
 * inside the destination, checking the copy and then renaming the files into place. The source is
 * only read during the move; removeMovedSources() deletes the old files as a separate step, meant
 * for after a successful result. Failures travel inside as exceptions, and moveDatabaseFiles()
 * turns them into a MigrationResult, with a MigrationErrorCode that selects the text shown to the
 * user.
 */
#include "storage/store/session/data_directory_move.h"

#include "app/log/log.h"
#include "platform/owner_only_files.h"
#include "storage/sql/connection.h"
#include "storage/store/file_writes.h"
#include "storage/store/session/data_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {

namespace {

// In the order they are copied; the plaintext backup travels too, so its warning stays true.
const QStringList kDataFileNames = {
    QStringLiteral("corvane.db"),         QStringLiteral("corvane.db-shm"), QStringLiteral("corvane.db-wal"),
    QStringLiteral("crypto_header.json"), QStringLiteral("settings.enc"),   QStringLiteral("settings.json"),
    QStringLiteral("corvane.db.plain.bak")};
// Has to match its entry in kDataFileNames, because renameIntoPlace() finds the database in the
// copied list by this name.
const QString kDatabaseName = QStringLiteral("corvane.db");
// Lies inside the destination so that the final renames stay within one folder tree and need no
// second copy of the data.
const QString kStagingName = QStringLiteral(".corvane_move_staging");

QString join(const QString& directory, const QString& name) { return directory + QLatin1Char('/') + name; }

DatabaseMigrationException unknown(QString message) { return {MigrationErrorCode::unknown, std::move(message)}; }

// The canonical path resolves links and dots, so "/data" and "/data/." compare equal. It is empty
// for a path that does not exist, hence the test: a destination not yet created must count as
// different.
bool sameFolder(const QString& a, const QString& b) {
  if (a == b) return true;
  const QString canonicalA = QFileInfo(a).canonicalFilePath();
  return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Both cases carry the permissionDenied code, so userMessage() shows the path and not the detailed
// text given here.
void checkSource(const QString& source) {
  const QFileInfo info(source);
  if (!info.exists() || !info.isDir())
    throw DatabaseMigrationException::permissionDenied(source, QStringLiteral("Source directory does not exist: ") + source);
  if (!info.isReadable())
    throw DatabaseMigrationException::permissionDenied(source, QStringLiteral("Cannot read source directory: ") + source);
}

// Proves write access by creating, filling and deleting a real file, which also shows problems
// that permission bits do not. The destination folder is created on the way if it is missing, and
// the time in the name keeps the probe from hitting an existing file.
void checkDestinationWritable(const QString& destination) {
  const QString probe = join(destination, QStringLiteral(".migration_test_%1").arg(QDateTime::currentMSecsSinceEpoch()));
  QFile file(probe);
  // The order matters: the folder must exist before the file can be opened, and flush() brings out
  // a write error that buffering would hide.
  const bool written = makeOwnerOnlyFolder(destination) && file.open(QIODevice::WriteOnly) && file.write("test") == 4 &&
                       file.flush();
  // Closed before the removal, since some platforms refuse to delete an open file.
  file.close();
  if (!written || !QFile::remove(probe))
    throw DatabaseMigrationException::permissionDenied(destination,
                                                       QStringLiteral("Cannot write to destination directory: ") + destination);
}

// Copies in chunks so that a full disk is told apart from other failures.
void copyFile(const QString& from, const QString& to) {
  QFile in(from);
  QFile out(to);
  if (!in.open(QIODevice::ReadOnly)) throw unknown(QStringLiteral("Error copying files: ") + in.errorString());
  // Access is restricted while the file is still empty, so no data is ever written to a copy that
  // others may read.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !restrictToOwner(to))
    throw unknown(QStringLiteral("Error copying files: ") + out.errorString());
  QByteArray chunk;
  // Chunks of 1 MiB keep memory use flat however large the database is.
  while (!(chunk = in.read(1 << 20)).isEmpty()) {
    // Flushing each chunk makes a full disk show up here, where the error text can still be
    // examined, and not at the implicit close.
    if (out.write(chunk) != chunk.size() || !out.flush()) {
      // The required size is that of the whole file and the available size is a fixed 0, not a
      // measurement: for a file of 3145728 bytes the user reads "Required: 3.0 MB, Available: 0
      // B".
      if (out.errorString().contains(QStringLiteral("No space left")))
        throw DatabaseMigrationException::diskFull(QFileInfo(from).size(), 0);
      throw unknown(QStringLiteral("Error copying files: ") + out.errorString());
    }
  }
  // read() returns an empty array both at the end of the file and on an error; only this check
  // tells a complete copy from one cut short.
  if (in.error() != QFileDevice::NoError) throw unknown(QStringLiteral("Error copying files: ") + in.errorString());
}

// Reads every page of the copied database, so a truncated or damaged copy is never switched to.
void checkCopyOpens(const QString& database, const QByteArray& key) {
  // Stays empty when the database does not open, the query throws or no row comes back, so all of
  // these fail the comparison with "ok" below. The underlying cause goes to the log only.
  QString verdict;
  try {
    // The connection lives only inside this block and is gone before renameIntoPlace() touches the
    // files.
    std::unique_ptr<sql::Connection> db = sql::Connection::open(database, key);
    const auto rows = db->selectRows(QStringLiteral("PRAGMA quick_check"));
    if (!rows.isEmpty()) verdict = std::get<QString>(rows.first().begin().value());
  } catch (...) {
    Log::warn(QStringLiteral("[migrate] the copied database did not open"), {ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  if (verdict != QLatin1String("ok"))
    throw DatabaseMigrationException(MigrationErrorCode::databaseCorruption,
                                     QStringLiteral("Database may be corrupted after copy. Migration aborted."));
}

// Returns the names that were present, in copy order. Files missing from the source are skipped,
// as most installations lack some of them.
QStringList copyToStaging(const QString& source, const QString& staging) {
  QStringList copied;
  for (const QString& name : kDataFileNames) {
    if (!QFileInfo::exists(join(source, name))) continue;
    copyFile(join(source, name), join(staging, name));
    copied << name;
  }
  if (copied.isEmpty()) throw unknown(QStringLiteral("No files were copied; source database not found"));
  // Sizes are compared after all copying, with the source measured anew, so a file that grew
  // meanwhile is caught: 4096 bytes copied from a source that now has 8192 raises sizeMismatch.
  for (const QString& name : copied) {
    const qint64 sourceSize = QFileInfo(join(source, name)).size();
    const qint64 copiedSize = QFileInfo(join(staging, name)).size();
    if (sourceSize != copiedSize) throw DatabaseMigrationException::sizeMismatch(name, sourceSize, copiedSize);
  }
  return copied;
}

// The database file goes last: a destination that holds "corvane.db" holds all of its files.
void renameIntoPlace(const QStringList& copied, const QString& staging, const QString& destination) {
  // For copied names corvane.db, corvane.db-wal and crypto_header.json the order becomes
  // corvane.db-wal, crypto_header.json, corvane.db.
  QStringList order = copied;
  order.removeAll(kDatabaseName);
  order << kDatabaseName;
  for (const QString& name : order) {
    // Opening the copy may have folded its write-ahead log into the database.
    if (!QFileInfo::exists(join(staging, name))) continue;
    renameOver(join(staging, name), join(destination, name));
  }
}

// Shows only that the file exists and can be opened for reading; it neither needs the key nor
// looks at the contents.
void checkDestinationDatabase(const QString& destination) {
  const QFileInfo database(join(destination, kDatabaseName));
  if (!database.exists()) throw unknown(QStringLiteral("Database file not found at new location after migration"));
  QFile file(database.filePath());
  if (!file.open(QIODevice::ReadOnly))
    throw unknown(QStringLiteral("Cannot access database at new location: ") + file.errorString());
}

// The checks run from cheap to costly, and nothing is created at the destination until the source
// is known to exist and to be a different folder.
MigrationResult move(const QString& source, const QString& destination, const QByteArray& key) {
  checkSource(source);
  if (!QFileInfo::exists(join(source, kDatabaseName))) throw unknown(QStringLiteral("Source database not found at ") + source);
  // Two spellings of one folder would copy the files onto themselves and then delete them.
  if (sameFolder(source, destination)) throw unknown(QStringLiteral("Source and destination paths are identical"));
  checkDestinationWritable(destination);
  if (QFileInfo::exists(join(source, QStringLiteral("corvane.db-wal"))) ||
      QFileInfo::exists(join(source, QStringLiteral("corvane.db-shm")))) {
    QFile database(join(source, kDatabaseName));
    if (!database.open(QIODevice::ReadOnly) || database.size() < 0) throw DatabaseMigrationException::sourceLocked();
  }
  const QString newDbPath = join(destination, kDatabaseName);
  if (!makeOwnerOnlyFolder(destination))
    throw unknown(QStringLiteral("Failed to prepare destination directory: the directory could not be created"));
  // A database already at the destination is kept and nothing is copied over it. The last flag of
  // the result sets this case apart from a real copy.
  if (QFileInfo::exists(newDbPath)) {
    checkDestinationDatabase(destination);
    return {true, std::nullopt, newDbPath, false, true};
  }
  const QString staging = join(destination, kStagingName);
  // A run that was interrupted may have left a staging folder; its stale files must not mix with
  // the new copies.
  QDir(staging).removeRecursively();
  if (!makeOwnerOnlyFolder(staging)) throw unknown(QStringLiteral("Failed to prepare destination directory: the staging folder could not be created"));
  QStringList copied;
  try {
    copied = copyToStaging(source, staging);
    checkCopyOpens(join(staging, kDatabaseName), key);
    renameIntoPlace(copied, staging, destination);
  } catch (...) {
    // Removes only the staging folder. The exception goes on unchanged, as moveDatabaseFiles()
    // tells failures apart by type.
    QDir(staging).removeRecursively();
    throw;
  }
  QDir(staging).removeRecursively();
  checkDestinationDatabase(destination);
  return {true, std::nullopt, newDbPath, false, false};
}

} // namespace

// The enum's number indexes this table, so the names must stay in the order of the declaration and
// a new code needs an entry here.
QString enumName(MigrationErrorCode code) {
  static const char* const kNames[] = {"diskFull",           "permissionDenied",       "sourceDatabaseLocked", "destinationExists",
                                       "databaseCorruption", "networkPathUnavailable", "unknown"};
  return QStringLiteral("MigrationErrorCode.") + QLatin1String(kNames[int(code)]);
}

DatabaseMigrationException::DatabaseMigrationException(MigrationErrorCode code, QString message)
    : AppError(ErrorKind::FileSystem, std::move(message)), code_(code) {}

DatabaseMigrationException DatabaseMigrationException::diskFull(qint64 requiredBytes, qint64 availableBytes) {
  DatabaseMigrationException error(MigrationErrorCode::diskFull, QStringLiteral("Insufficient disk space at destination"));
  error.requiredBytes = requiredBytes;
  error.availableBytes = availableBytes;
  return error;
}

DatabaseMigrationException DatabaseMigrationException::permissionDenied(QString path, QString message) {
  DatabaseMigrationException error(MigrationErrorCode::permissionDenied, std::move(message));
  error.path = std::move(path);
  return error;
}

DatabaseMigrationException DatabaseMigrationException::sourceLocked() {
  return {MigrationErrorCode::sourceDatabaseLocked, QStringLiteral("Database appears to be locked or in use")};
}

DatabaseMigrationException DatabaseMigrationException::sizeMismatch(const QString& fileName, qint64 sourceSize,
                                                                     qint64 copiedSize) {
  DatabaseMigrationException error(MigrationErrorCode::databaseCorruption,
                                   QStringLiteral("File size mismatch for ") + fileName + QStringLiteral(" after copy"));
  error.sourceSize = sourceSize;
  error.copiedSize = copiedSize;
  return error;
}

// Sizes and paths are optional and appear only when the factory that made the error filled them
// in. Two different failures share databaseCorruption: sizeMismatch() sets both sizes, while a
// failed check of the copy sets none and gets the general sentence.
QString DatabaseMigrationException::userMessage() const {
  switch (code_) {
    case MigrationErrorCode::diskFull:
      if (requiredBytes && availableBytes)
        return QStringLiteral("Not enough disk space. Required: ") + formatByteSize(*requiredBytes) +
               QStringLiteral(", Available: ") + formatByteSize(*availableBytes);
      return QStringLiteral("Insufficient disk space at destination");
    case MigrationErrorCode::permissionDenied:
      if (path) return QStringLiteral("Permission denied: Cannot access ") + *path;
      return QStringLiteral("Permission denied. Check directory access rights.");
    case MigrationErrorCode::sourceDatabaseLocked:
      return QStringLiteral("Database is currently in use. Please close the app and try again.");
    case MigrationErrorCode::destinationExists:
      return QStringLiteral("Database already exists at destination.");
    case MigrationErrorCode::databaseCorruption:
      if (sourceSize && copiedSize)
        return QStringLiteral("File size mismatch after copy. Source: ") + formatByteSize(*sourceSize) +
               QStringLiteral(", Copied: ") + formatByteSize(*copiedSize);
      return QStringLiteral("Database may be corrupted after copy. Migration aborted.");
    case MigrationErrorCode::networkPathUnavailable:
      return QStringLiteral("Network path is unavailable. Check your connection.");
    // Leaves the switch, so the user sees the technical message itself.
    case MigrationErrorCode::unknown:
      break;
  }
  return message();
}

QString MigrationResult::text() const {
  const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
  return QStringLiteral("MigrationResult(success: ") + flag(success) + QStringLiteral(", switched: ") + flag(switched) +
         QStringLiteral(", error: ") + (error ? error->text() : QStringLiteral("null")) + QStringLiteral(", newDbPath: ") +
         newDbPath + QStringLiteral(", rollbackPerformed: ") + flag(rollbackPerformed) + QStringLiteral(")");
}

QString migrationUserMessage(const std::optional<DatabaseMigrationException>& error) {
  return error ? error->userMessage() : QStringLiteral("Unknown error");
}

// Units are steps of 1024 and the unit is chosen before rounding: 1536 gives "1.5 KB", and 1048575
// gives "1024.0 KB" as it is still below one mega.
QString formatByteSize(qint64 bytes) {
  constexpr qint64 kKilo = 1024, kMega = 1024 * 1024, kGiga = 1024 * 1024 * 1024;
  if (bytes < kKilo) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < kMega) return QString::number(double(bytes) / kKilo, 'f', 1) + QStringLiteral(" KB");
  if (bytes >= kGiga) return QString::number(double(bytes) / kGiga, 'f', 1) + QStringLiteral(" GB");
  return QString::number(double(bytes) / kMega, 'f', 1) + QStringLiteral(" MB");
}

// Exceptions from move() do not reach the caller. One that is not a migration error, such as a
// failed rename, is wrapped with the code unknown and its text kept, while the log receives the
// exception as first thrown.
MigrationResult moveDatabaseFiles(const QString& source, const QString& destination, const QByteArray& key) {
  std::optional<DatabaseMigrationException> error;
  std::exception_ptr failure;
  try {
    return move(source, destination, key);
  } catch (const DatabaseMigrationException& migration) {
    error = migration;
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
    error = unknown(QStringLiteral("Unknown error during migration: ") + errorText(failure));
  }
  Log::error(QStringLiteral("[migrate] moving the database failed"), {}, failure);
  return failedMove(std::move(*error));
}

MigrationResult failedMove(DatabaseMigrationException error) { return {false, std::move(error), QString(), true, false}; }

// The first file that cannot be deleted ends the loop, so it and the names after it stay behind.
// That is only logged, because the data is already in its new place.
void removeMovedSources(const QString& source) {
  try {
    for (const QString& name : kDataFileNames) removeIfExists(join(source, name));
  } catch (...) {
    Log::warn(QStringLiteral("[migrate] old files left behind"),
              {PathLogField(QStringLiteral("in")), ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  // Written in both cases, since leftover files do not undo the move.
  Log::write(QStringLiteral("[migrate] database moved"), {PathLogField(QStringLiteral("to"))});
}

} // namespace corvane
