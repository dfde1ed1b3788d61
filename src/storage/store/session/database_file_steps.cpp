/*
 * Encrypts the database or changes its key by building a new file beside the old one, checking
 * that it opens, and then swapping the two by rename. No separate progress record is kept: the
 * recovery functions work out from the files left behind whether to finish the work or undo it.
 * Protection goes forward once a header exists beside the encrypted copy, while a key change is
 * undone for as long as the database's rollback file exists. The order of the renames and removals
 * therefore carries meaning.
 */
#include "storage/store/session/database_file_steps.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "storage/store/file_writes.h"
#include "storage/store/session/cipher_database.h"
#include "storage/store/session/data_files.h"

namespace corvane {

namespace {

// Recovery passes an empty hook, and calling an empty std::function would throw.
void step(const FileStepHook& hook, FileStep at) {
  if (hook) hook(at);
}

// SQLite ties these two files to the database by name alone, so a log left from the replaced
// database could be applied to the one renamed into its place.
void removeJournal(const DataFiles& files) {
  removeIfExists(files.databaseWal());
  removeIfExists(files.databaseShm());
}

// The two renames that put a verified copy in the database's place.
void installCopy(const DataFiles& files, const QString& copy, const QString& keepAs, const FileStepHook& hook) {
  // The database is absent when an earlier run stopped after this first rename. Recovery then
  // skips it and carries on with the journal and the copy.
  if (fileExists(files.database())) {
    step(hook, FileStep::keepPlaintextBackup);
    renameOver(files.database(), keepAs);
  }
  step(hook, FileStep::removeJournal);
  removeJournal(files);
  step(hook, FileStep::installCopy);
  renameOver(copy, files.database());
}

// A missing backup is normal: the file did not exist when the change began, or a recovery that was
// itself interrupted has already put it back.
void restoreIfKept(const QString& backup, const QString& target) {
  if (fileExists(backup)) renameOver(backup, target);
}

} // namespace

QString enumName(FileStep step) {
  switch (step) {
    case FileStep::exportCopy: return QStringLiteral("exportCopy");
    case FileStep::verifyCopy: return QStringLiteral("verifyCopy");
    case FileStep::commitHeader: return QStringLiteral("commitHeader");
    case FileStep::keepPlaintextBackup: return QStringLiteral("keepPlaintextBackup");
    case FileStep::removeJournal: return QStringLiteral("removeJournal");
    case FileStep::installCopy: return QStringLiteral("installCopy");
    case FileStep::backUpHeaderAndSettings: return QStringLiteral("backUpHeaderAndSettings");
    case FileStep::keepRollback: return QStringLiteral("keepRollback");
    case FileStep::resealSettings: return QStringLiteral("resealSettings");
    case FileStep::reopenDatabase: return QStringLiteral("reopenDatabase");
    case FileStep::cleanUp: return QStringLiteral("cleanUp");
  }
  return {};
}

bool encryptDatabaseFile(const DataFiles& files, const QByteArray& key, const std::function<void()>& commitHeader,
                         const FileStepHook& hook) {
  recoverInterruptedProtection(files);
  if (!fileExists(files.database())) {
    step(hook, FileStep::commitHeader);
    commitHeader();
    return false;
  }
  if (!isPlaintextDatabaseFile(files.database()))
    throw StateError(QStringLiteral("the database in this directory is already encrypted"));
  removeIfExists(files.encryptingCopy());
  step(hook, FileStep::exportCopy);
  exportDatabase(files.database(), std::nullopt, files.encryptingCopy(), key);
  step(hook, FileStep::verifyCopy);
  verifyDatabaseOpens(files.encryptingCopy(), key);
  step(hook, FileStep::commitHeader);
  // Up to here the plaintext database is untouched and recovery discards the copy. Once the header
  // exists, recovery installs the copy instead, which is why verification has to come first.
  commitHeader();
  removeIfExists(files.plaintextBackup());
  installCopy(files, files.encryptingCopy(), files.plaintextBackup(), hook);
  return true;
}

void rekeyDatabaseFile(const DataFiles& files, const QByteArray& newKey, const QByteArray& oldKey,
                       const FileStepHook& hook) {
  if (!fileExists(files.database())) return;
  // Recovery of a key change does not remove this copy, so one may remain from an interrupted
  // attempt.
  removeIfExists(files.rekeyCopy());
  step(hook, FileStep::exportCopy);
  exportDatabase(files.database(), oldKey, files.rekeyCopy(), newKey);
  step(hook, FileStep::verifyCopy);
  verifyDatabaseOpens(files.rekeyCopy(), newKey);
  // Stale backups of an earlier change go first: the database backup is what marks a change as
  // not committed, so it must never stand beside another change's header.
  removeIfExists(files.databaseRollback());
  removeIfExists(files.headerRollback());
  removeIfExists(files.settingsRollback());
  step(hook, FileStep::backUpHeaderAndSettings);
  if (fileExists(files.header())) copyOver(files.header(), files.headerRollback());
  if (fileExists(files.settings())) copyOver(files.settings(), files.settingsRollback());
  step(hook, FileStep::keepRollback);
  // This rename turns recovery on, so the header and settings must be backed up by now. A stop
  // right after it leaves no "corvane.db", only its ".rot.bak", which recovery renames back.
  renameOver(files.database(), files.databaseRollback());
  step(hook, FileStep::removeJournal);
  removeJournal(files);
  step(hook, FileStep::installCopy);
  renameOver(files.rekeyCopy(), files.database());
}

bool recoverInterruptedRekey(const DataFiles& files) {
  if (!fileExists(files.databaseRollback())) return false;
  restoreIfKept(files.settingsRollback(), files.settings());
  restoreIfKept(files.headerRollback(), files.header());
  removeJournal(files);
  renameOver(files.databaseRollback(), files.database());
  Log::warn(QStringLiteral("[db] restored the database, key header and settings of an interrupted passphrase change"));
  return true;
}

void recoverInterruptedProtection(const DataFiles& files) {
  if (!fileExists(files.encryptingCopy())) return;
  if (!fileExists(files.header())) {
    removeIfExists(files.encryptingCopy());
    Log::warn(QStringLiteral("[db] discarded the encrypted copy of a protection that did not commit"));
    return;
  }
  // An encrypted database must not be moved to the plaintext backup's name, so it stays as it is.
  if (fileExists(files.database()) && !isPlaintextDatabaseFile(files.database())) return;
  installCopy(files, files.encryptingCopy(), files.plaintextBackup(), {});
  Log::warn(QStringLiteral("[db] completed an interrupted protection of the database"));
}

void cleanUpRekeyBackups(const DataFiles& files, const FileStepHook& hook) {
  try {
    step(hook, FileStep::cleanUp);
    // The database backup goes first: without it recovery does nothing, and header or settings
    // backups left by a later failure are ignored until the next key change removes them.
    removeIfExists(files.databaseRollback());
    removeIfExists(files.headerRollback());
    removeIfExists(files.settingsRollback());
  } catch (...) {
    Log::warn(QStringLiteral("[db] passphrase change backups not removed"),
              {ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

bool hasPlaintextBackup(const DataFiles& files) { return fileExists(files.plaintextBackup()); }

void deletePlaintextBackup(const DataFiles& files) { removeIfExists(files.plaintextBackup()); }

} // namespace corvane
