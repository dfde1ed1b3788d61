#pragma once

#include <QByteArray>

#include <functional>

namespace corvane {

class DataFiles;

// The points between the file steps of protecting and re-keying, named so that tests can stop
// the work at each of them.
enum class FileStep {
  exportCopy,
  verifyCopy,
  commitHeader,
  keepPlaintextBackup,
  removeJournal,
  installCopy,
  backUpHeaderAndSettings,
  keepRollback,
  resealSettings,
  reopenDatabase,
  cleanUp,
};
QString enumName(FileStep step);

// Called before each step; a test hook throws (a failure) or ends the process (a crash) there.
using FileStepHook = std::function<void(FileStep)>;

// Encrypts a plaintext "corvane.db" in place under `key`: an encrypted copy is exported and
// verified first, then `commitHeader` writes the key header, then the plaintext original is kept
// as ".plain.bak" and the copy takes its place. Without a database only the header is written.
// Returns whether a database was encrypted. StateError when the database is already encrypted.
// Blocking: run it on a worker.
bool encryptDatabaseFile(const DataFiles& files, const QByteArray& key, const std::function<void()>& commitHeader,
                         const FileStepHook& hook);

// Re-keys "corvane.db" from `oldKey` to `newKey` through a verified copy; the old database, header
// and settings file stay as ".rot.bak" files until `cleanUpRekeyBackups`. Nothing happens without a
// database. Blocking: run it on a worker.
void rekeyDatabaseFile(const DataFiles& files, const QByteArray& newKey, const QByteArray& oldKey,
                       const FileStepHook& hook);

// A passphrase change that did not commit: puts back the old settings file, header and database,
// the database last, so a stop during the recovery itself is recovered again at the next open.
// Returns whether anything was restored.
bool recoverInterruptedRekey(const DataFiles& files);

// A protection that stopped part-way: a copy whose header was committed is installed (it was
// verified before the header was written); a copy without a header is discarded.
void recoverInterruptedProtection(const DataFiles& files);

// Removes the ".rot.bak" files once the change has committed; failures are logged only.
void cleanUpRekeyBackups(const DataFiles& files, const FileStepHook& hook);

bool hasPlaintextBackup(const DataFiles& files);
void deletePlaintextBackup(const DataFiles& files);

} // namespace corvane
