/*
 * Decides from the files on disk whether the database can be opened, and runs the user actions
 * that change that answer. A decision starts in openWithTimeout, which races runOpen against a
 * timer; open inspects the directory, tries the remembered key and on success ends in
 * finishUnlock, as protectWithPassphrase and unlockWithPassphrase do. openGeneration_ keeps
 * overlapping work apart: a decision holds the number it started with and, after waiting for the
 * credential store, goes on only while that number is current. The session key has to be in
 * services_.keys before finishUnlock runs, because the settings migration is given that slot.
 */
#include "storage/store/session/database_session.h"

#include "app/log/error_kind.h"
#include "app/log/errors.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "platform/plain_preferences.h"
#include "storage/sql/connection.h"
#include "storage/store/file_writes.h"
#include "storage/store/run_on_worker.h"
#include "storage/store/session/cipher_database.h"
#include "storage/store/session/crypto_header.h"
#include "storage/store/session/data_directory.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"
#include "storage/store/session/settings_file.h"
#include "storage/store/session/settings_migration.h"

#include <QPointer>
#include <QTimer>

namespace corvane {

namespace {

const QString kTimedOut = QStringLiteral(
    "Opening the database timed out. The directory may be unavailable or the database may be locked by another "
    "process.");
const QString kHeaderWithPlaintext = QStringLiteral(
    "The database in this directory is not encrypted, but a credentials header is present — most likely written by "
    "a previous app build that lacked encryption support. It cannot be opened with these credentials. Choose a "
    "different data directory, or reset to the default location.");
const QString kCachedKeyFailed =
    QStringLiteral("Your saved credentials could not open the database. Please re-enter your passphrase.");
const QString kDamagedHeader = QStringLiteral(
    "The credentials file (crypto_header.json) in the data directory is damaged and cannot be read. Restore it from a "
    "backup, or choose the data directory that holds a good copy.");
const QString kAcceptedButNotOpened = QStringLiteral(
    "Passphrase accepted, but the database could not be opened. Your data may be corrupted or encrypted with a "
    "different key.");

} // namespace

// keyCache_ is built from services_, not from the parameter, which has been moved from by then.
// This relies on services_ being declared before keyCache_ in the class.
DatabaseSession::DatabaseSession(Services services, std::chrono::milliseconds openTimeLimit)
    : services_(std::move(services)), keyCache_(services_.secureStorage, services_.keys), openTimeLimit_(openTimeLimit) {}

DataFiles DatabaseSession::files() const { return DataFiles(dataDirectory_); }

void DatabaseSession::publish(DatabaseOpenState state) {
  // A decision still waiting finds itself outdated when it resumes. If it began as number 3, this
  // makes the number 4, isCurrent(3) is false and it can't overwrite the state set here.
  ++openGeneration_;
  setState(std::move(state));
}

void DatabaseSession::setState(DatabaseOpenState state) {
  state_ = std::move(state);
  emit stateChanged(state_);
}

void DatabaseSession::start() { fireAndForget(openWithTimeout()); }

QCoro::Task<> DatabaseSession::reopen() {
  services_.keys.forget();
  // The decision itself never sets `loading`, so it is published here, before the first file is
  // looked at.
  publish(DatabaseOpenState::of(EncryptionPhase::loading));
  QCoro::Task<> opening = openWithTimeout();
  co_await opening;
}

QCoro::Task<> DatabaseSession::openWithTimeout() {
  // A new number for each decision, so that an earlier one still waiting gives way to this one.
  const quint64 generation = ++openGeneration_;
  // Set by whichever comes first, the timer or the end of runOpen. It is shared because both can
  // outlive this coroutine: after a timeout the decision goes on, and after a quick decision the
  // timer is still pending.
  auto settled = std::make_shared<bool>(false);
  // With the session as context object, Qt drops the callback when the session is destroyed, so
  // `this` is valid whenever it runs.
  QTimer::singleShot(openTimeLimit_, this, [this, generation, settled] {
    if (*settled) return;
    *settled = true;
    // The decision keeps running; it may still publish while no newer decision has started.
    if (isCurrent(generation)) fail(kTimedOut);
    openSettled_.wakeAll();
  });
  // Not awaited, so that a decision stuck on the credential store can't hold the caller past the
  // limit. It may also finish before the loop is reached, which is why the flag is tested before
  // the first wait. The test is repeated after each wake because overlapping openings share
  // openSettled_.
  fireAndForget(runOpen(generation, settled));
  while (!*settled) co_await openSettled_.wait();
}

QCoro::Task<> DatabaseSession::runOpen(quint64 generation, std::shared_ptr<bool> settled) {
  // The decision runs on its own: a session closed while it waits (on the credential store, say)
  // is gone when it resumes.
  const QPointer<DatabaseSession> alive(this);
  // Kept until the session is known to be alive, since reporting the failure uses its members.
  std::exception_ptr failure;
  try {
    QCoro::Task<> opening = open(generation);
    co_await opening;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  // The failure of an outdated decision is dropped: the state belongs to whatever replaced it.
  if (failure && isCurrent(generation)) {
    Log::error(QStringLiteral("[db] open decision failed"), {}, failure);
    fail(QStringLiteral("The database could not be opened: ") + errorText(failure));
  }
  // After a timeout the flag is already set and the waiter has been woken.
  if (!*settled) {
    *settled = true;
    openSettled_.wakeAll();
  }
}

QCoro::Task<> DatabaseSession::open(quint64 generation) {
  // Resolved again for each decision, which is how a directory saved by switchDataDirectory takes
  // effect on reopen.
  dataDirectory_ = resolveDataDirectory(services_.preferences, services_.defaultDataDirectory);
  const DataFiles files(dataDirectory_);
  // Both recoveries come before the checks below, which would otherwise judge files left between
  // two steps of an interrupted passphrase change or first protection.
  recoverInterruptedRekey(files);
  recoverInterruptedProtection(files);
  if (!fileExists(files.header())) {
    // Without a header there is no salt to derive the key from, so an encrypted database is
    // orphaned. A missing or plaintext database leads to setup instead, where
    // protectWithPassphrase can encrypt the plaintext one.
    const bool encrypted = fileExists(files.database()) && !isPlaintextDatabaseFile(files.database());
    setState(DatabaseOpenState::of(encrypted ? EncryptionPhase::orphanedDatabase : EncryptionPhase::needsSetup));
    co_return;
  }
  if (fileExists(files.database()) && isPlaintextDatabaseFile(files.database())) {
    fail(kHeaderWithPlaintext);
    co_return;
  }
  // A header that is there but does not read opens nothing, a remembered key included.
  if (!readCryptoHeader(files.header())) {
    // The header can't be read, so whether a key file is needed is unknown and `false` is passed.
    setState(DatabaseOpenState::needsUnlock(false, kDamagedHeader));
    co_return;
  }
  const QPointer<DatabaseSession> alive(this);
  QCoro::Task<std::optional<MasterKey>> loading = keyCache_.loadCachedMasterKey(files.header());
  std::optional<MasterKey> cached = co_await loading;
  // The session may have been destroyed, or a newer action taken, during the wait. `alive` is
  // tested first because isCurrent reads a member.
  if (!alive || !isCurrent(generation)) co_return;
  if (!cached) {
    setState(DatabaseOpenState::needsUnlock(headerUsesKeyFile(files.header())));
    co_return;
  }
  services_.keys.set(std::move(*cached));
  // The cached key has opened the header's token, but that says nothing about the database file,
  // which may have been replaced by one under another key.
  if (!canOpenWithSessionKey()) {
    Log::warn(QStringLiteral("encryption: cached key did not open DB, prompting unlock"));
    // Dropped from the slot and from the credential store, so that the next start asks for the
    // passphrase at once instead of failing on the same key.
    services_.keys.forget();
    QCoro::Task<> forgetting = keyCache_.forgetCachedMasterKey();
    co_await forgetting;
    if (!alive || !isCurrent(generation)) co_return;
    setState(DatabaseOpenState::needsUnlock(headerUsesKeyFile(files.header()), explainOpenFailure(kCachedKeyFailed)));
    co_return;
  }
  // `remember` is false because the key has just come from the cache and needs no second write.
  QCoro::Task<> finishing = finishUnlock(false, generation);
  co_await finishing;
}

// Leaves the generation as it is, so a decision that has merely timed out can still replace the
// error with its real outcome.
void DatabaseSession::fail(const QString& message) {
  services_.keys.forget();
  std::optional<QString> path;
  // Resolving the directory may be the very thing that failed; the error is then published without
  // a path.
  try {
    path = resolveDataDirectory(services_.preferences, services_.defaultDataDirectory);
  } catch (...) {
  }
  setState(DatabaseOpenState::loadError(message, path));
}

QCoro::Task<> DatabaseSession::migrateSettings() {
  // The credential store is requested through a callback, so services_.database is asked for it
  // only if the migration calls for it.
  QCoro::Task<> migration =
      migrateSettingsSchema(services_.settings, [this]() -> CredentialStore& { return services_.database.credentials(); });
  co_await migration;
}

// Runs the migrations before the state changes, so that whoever reacts to `unlocked` finds the
// settings already migrated. An exception from a migration leaves the state unchanged and reaches
// the caller; for an open decision that is runOpen, which turns it into a load error.
QCoro::Task<> DatabaseSession::finishUnlock(bool remember, std::optional<quint64> generation) {
  const QPointer<DatabaseSession> alive(this);
  QCoro::Task<> legacy = migrateLegacySettingsFile(services_.settings, services_.keys, dataDirectory_);
  co_await legacy;
  if (!alive) co_return;
  QCoro::Task<> schema = migrateSettings();
  co_await schema;
  if (!alive) co_return;
  if (remember) {
    // The database is open by now; a credential store that refuses the key costs only the
    // convenience of the next start, so it does not stop the unlock.
    try {
      QCoro::Task<> caching = keyCache_.setRememberKey(true);
      co_await caching;
    } catch (...) {
      Log::warn(QStringLiteral("[crypto] cached key not stored"), {ErrorLogField(QStringLiteral("err"), std::current_exception())});
    }
  }
  // User actions pass no generation and publish whenever the session still exists. An open
  // decision that was overtaken during the migrations stops here without announcing anything.
  if (!alive || (generation && !isCurrent(*generation))) co_return;
  markUnlocked();
}

void DatabaseSession::markUnlocked() {
  // The order matters to listeners: the old instance is dropped first, then unlockedAfresh lets
  // them rebuild, and only then does the state say `unlocked`.
  services_.database.invalidate();
  emit unlockedAfresh();
  publish(DatabaseOpenState::of(EncryptionPhase::unlocked));
}

QCoro::Task<> DatabaseSession::lock() {
  // Raised before the first wait. Otherwise an open decision resuming while the credential store
  // is being cleared would still count as current and could unlock the session again.
  ++openGeneration_;
  services_.database.invalidate();
  // A store that fails here is only logged by the cache, so the lock still completes.
  QCoro::Task<> forgetting = keyCache_.forgetCachedMasterKey();
  co_await forgetting;
  services_.keys.forget();
  publish(DatabaseOpenState::needsUnlock(headerUsesKeyFile(files().header())));
}

bool DatabaseSession::saveDataDirectoryPreference(const QString& directory) {
  const QString key = QString::fromLatin1(kDataDirectoryPreference);
  // The default location is expressed by having no entry, not by storing an empty string.
  const bool saved = directory.isEmpty() ? services_.preferences.remove(key) : services_.preferences.writeString(key, directory);
  if (saved) emit dataDirectoryChosen(directory);
  return saved;
}

QCoro::Task<> DatabaseSession::switchDataDirectory(std::optional<QString> path) {
  // None, an empty string and one of blanks all end up empty here and choose the default. The
  // preference is saved before anything is closed, so a failed save leaves the session as it was.
  if (!saveDataDirectoryPreference(path.value_or(QString()).trimmed()))
    throw FileSystemException(ErrorKind::FileSystem, QStringLiteral("the data-directory choice could not be saved"));
  services_.database.invalidate();
  QCoro::Task<> reopening = reopen();
  co_await reopening;
}

QCoro::Task<MigrationResult> DatabaseSession::moveDataDirectory(QString newDirectory, QString currentDirectory) {
  const QString source = currentDirectory.isEmpty() ? dataDirectory_ : currentDirectory;
  if (source.isEmpty())
    co_return MigrationResult{false, DatabaseMigrationException(MigrationErrorCode::unknown, QStringLiteral("No current data directory set"))};
  if (!services_.keys.isUnlocked())
    co_return failedMove(DatabaseMigrationException(MigrationErrorCode::unknown, QStringLiteral("Unlock the database before moving it")));
  // The bytes are taken here and captured by value, so the worker never reads the key slot from
  // its own thread.
  const QByteArray key = services_.keys.require({}).bytes();
  // Held closed while the files are copied, so that no connection writes to the source in the
  // meantime. It has to be released before reopen, which needs the database again.
  services_.database.holdClosed(true);
  auto work = [source, newDirectory, key] { return moveDatabaseFiles(source, newDirectory, key); };
  QCoro::Task<MigrationResult> moving = runOnWorker(std::move(work));
  MigrationResult result = co_await moving;
  if (result.success && !saveDataDirectoryPreference(newDirectory)) {
    // The copy is complete, but without the preference the next start would open the old folder:
    // the old files stay in use.
    result = failedMove(DatabaseMigrationException(MigrationErrorCode::unknown, QStringLiteral("The new data directory could not be saved")));
  }
  if (result.success) {
    dataDirectory_ = resolveDataDirectory(services_.preferences, services_.defaultDataDirectory);
    // The old files go only after the new directory has been saved as the preference. After a
    // switch to a database that was already there nothing was copied, so the source is kept.
    if (!result.switched) removeMovedSources(source);
  }
  services_.database.holdClosed(false);
  // A database found at the destination may have another key and header, so it gets a full
  // decision. A moved one keeps its key, and dropping the old connection is enough.
  if (result.success && result.switched) {
    QCoro::Task<> reopening = reopen();
    co_await reopening;
  } else {
    services_.database.invalidate();
  }
  co_return result;
}

QCoro::Task<> DatabaseSession::resetAllData() {
  ++openGeneration_;
  // The connection is closed before its file goes, so nothing writes into a deleted database.
  services_.database.invalidate();
  const DataFiles files = this->files();
  // The "-wal" and "-shm" files belong to this one database and go with it; a leftover log must
  // not meet a new database of the same name.
  for (const QString& path : {files.database(), files.databaseWal(), files.databaseShm(), files.settings(),
                              files.legacySettings()})
    removeIfExists(path);
  services_.keys.forget();
  publish(DatabaseOpenState::of(EncryptionPhase::needsSetup));
  co_return;
}

bool DatabaseSession::canOpenWithSessionKey() const {
  const DataFiles files = this->files();
  // With no file, or a plaintext one, there is nothing the key could fail to open.
  if (!fileExists(files.database()) || isPlaintextDatabaseFile(files.database())) return true;
  if (!services_.keys.isUnlocked()) return false;
  try {
    std::unique_ptr<sql::Connection> db = sql::Connection::open(files.database(), services_.keys.require({}).bytes());
    // SQLite reads no page merely to open a file, so a wrong key may go unnoticed until this first
    // read.
    db->userVersion();
    return true;
  } catch (...) {
    Log::warn(QStringLiteral("encryption: the active key cannot open the database"),
              {ErrorLogField(QStringLiteral("err"), std::current_exception())});
    return false;
  }
}

QString DatabaseSession::explainOpenFailure(const QString& message) {
  // Without the cipher no key can open an encrypted database, so a message blaming the credentials
  // or the data would mislead.
  if (isCipherAvailable()) return message;
  return QStringLiteral(
      "This app build cannot decrypt databases: it is not linked with SQLCipher encryption support. Your data and "
      "credentials are fine — reinstall a correct build to open it.");
}

QCoro::Task<> DatabaseSession::protectWithPassphrase(QString passphrase, std::optional<QByteArray> keyFile, bool remember) {
  QCoro::Task<KeyMaterial> creating = createKeyMaterial(std::move(passphrase), std::move(keyFile));
  KeyMaterial material = co_await creating;
  const DataFiles files = this->files();
  QByteArray key = material.key.bytes();
  auto work = [files, key, header = material.header, hook = fileStepHook_] {
    // The header write is passed in as a callback, which lets encryptDatabaseFile place it among
    // its own file steps.
    return encryptDatabaseFile(files, key, [&] { writeCryptoHeader(files.header(), header); }, hook);
  };
  QCoro::Task<bool> encrypting = runOnWorker(std::move(work));
  co_await encrypting;
  // Reached only if the encryption did not throw; until then the slot keeps what it held.
  services_.keys.set(std::move(material.key));
  QCoro::Task<> finishing = finishUnlock(remember);
  co_await finishing;
}

QCoro::Task<UnlockStatus> DatabaseSession::unlockWithPassphrase(QString passphrase, std::optional<QByteArray> keyFile,
                                                                bool remember) {
  const DataFiles files = this->files();
  QCoro::Task<UnlockResult> deriving =
      deriveAndVerifyKey(services_.keys, files.header(), std::move(passphrase), std::move(keyFile));
  const UnlockResult result = co_await deriving;
  // No readable header: the screen says it is missing, unless it is there and damaged.
  if (result.status == UnlockStatus::notInitialized && fileExists(files.header()))
    publish(DatabaseOpenState::needsUnlock(false, kDamagedHeader));
  if (result.status != UnlockStatus::success) co_return result.status;
  // The passphrase was right for the header, and deriveAndVerifyKey has already put the key into
  // the slot. If the database rejects it, the key must be taken out again or the session would
  // count as unlocked.
  if (!canOpenWithSessionKey()) {
    services_.keys.forget();
    publish(DatabaseOpenState::needsUnlock(headerUsesKeyFile(files.header()), explainOpenFailure(kAcceptedButNotOpened)));
    co_return UnlockStatus::dbError;
  }
  QCoro::Task<> finishing = finishUnlock(remember);
  co_await finishing;
  co_return UnlockStatus::success;
}

QCoro::Task<> DatabaseSession::changePassphrase(QString passphrase, std::optional<QByteArray> keyFile) {
  // Kept for the rollback, because the slot is overwritten once the new header is written.
  MasterKey oldKey = services_.keys.require(QStringLiteral("Cannot change passphrase while locked")).duplicate();
  // Read while the slot still holds the old key, under which the settings file is sealed.
  const SettingsMap settings = services_.settings.readSettings();
  QCoro::Task<KeyMaterial> creating = createKeyMaterial(std::move(passphrase), std::move(keyFile));
  KeyMaterial material = co_await creating;
  const DataFiles files = this->files();
  const FileStepHook hook = fileStepHook_;
  // The connection is closed before the worker rewrites the database file.
  services_.database.invalidate();
  std::exception_ptr failure;
  try {
    auto work = [files, newKey = material.key.bytes(), oldBytes = oldKey.bytes(), hook] {
      rekeyDatabaseFile(files, newKey, oldBytes, hook);
    };
    QCoro::Task<> rekeying = runOnWorker(std::move(work));
    co_await rekeying;
    // A hook that throws here or at a later step in this block takes the same rollback path as a
    // real failure.
    if (hook) hook(FileStep::commitHeader);
    // Written only after the database has its new key. A stop between the two is picked up by
    // recoverInterruptedRekey at the next open decision.
    writeCryptoHeader(files.header(), material.header);
    services_.keys.set(material.key.duplicate());
    if (hook) hook(FileStep::resealSettings);
    QCoro::Task<> resealing = services_.settings.resealSettings(settings);
    co_await resealing;
    if (hook) hook(FileStep::reopenDatabase);
    services_.database.invalidate();
    // Proves that the new key opens the database and its tables can be read while a failure can
    // still be rolled back.
    services_.database.connection().selectRows(QStringLiteral("SELECT count(*) FROM maps"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      // Files first, then the key, then the connection, so that the next connection opens the
      // restored database with the old key.
      recoverInterruptedRekey(files);
    } catch (...) {
      // Only logged, so that the caller gets the original failure. The next open decision tries
      // the recovery again.
      Log::error(QStringLiteral("[db] passphrase change could not be rolled back"), {}, std::current_exception());
    }
    services_.keys.set(std::move(oldKey));
    services_.database.invalidate();
    std::rethrow_exception(failure);
  }
  // The change has committed: a backup that cannot be removed now is a leftover, not a failure.
  cleanUpRekeyBackups(files, hook);
  // The remembered key is the old one. It goes only now, and only once the next start can no
  // longer roll back to the old database: until then it still opens what that start finds.
  if (!fileExists(files.databaseRollback())) {
    QCoro::Task<> forgetting = keyCache_.forgetCachedMasterKey();
    co_await forgetting;
  }
}

// The qualified name reaches the free function; unqualified, the lookup would stop at this member,
// which takes no argument.
bool DatabaseSession::hasPlaintextBackup() const { return corvane::hasPlaintextBackup(files()); }

void DatabaseSession::deletePlaintextBackup() { corvane::deletePlaintextBackup(files()); }

} // namespace corvane
