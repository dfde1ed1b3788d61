#pragma once

// moc cannot parse <coroutine>; the waiters are a private member it does not need to see.
#ifndef Q_MOC_RUN
#include "storage/store/coroutine_waiters.h"
#endif

#include "storage/store/session/data_directory_move.h"
#include "storage/store/session/database_file_steps.h"
#include "storage/store/session/database_open_state.h"
#include "storage/store/session/key_material.h"
#include "storage/store/session/master_key_cache.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

namespace corvane {

class DataFiles;
class DatabaseInstance;
class PlainPreferences;
class SecureStorage;
class SessionKeySlot;
class SettingsFile;

// Decides whether the application database may be opened and publishes the outcome; moves the
// session between its states by protect, unlock, passphrase change, lock, directory switch and
// reset. One per application, owned by the composition root with the services it uses.
class DatabaseSession : public QObject {
  Q_OBJECT

 public:
  struct Services {
    SessionKeySlot& keys;
    SecureStorage& secureStorage;
    PlainPreferences& preferences;
    DatabaseInstance& database;
    SettingsFile& settings;
    // The platform's application-support folder, used when no data directory is chosen.
    QString defaultDataDirectory;
  };

  explicit DatabaseSession(Services services, std::chrono::milliseconds openTimeLimit = std::chrono::seconds(20));

  const DatabaseOpenState& state() const { return state_; }
  // The directory of the last open decision.
  const QString& dataDirectory() const { return dataDirectory_; }
  MasterKeyCache& keyCache() { return keyCache_; }

  // Starts the first open decision without waiting for it; the state stays `loading` until then.
  void start();
  // Forgets the session key, publishes `loading` and runs the open decision again.
  QCoro::Task<> reopen();
  QCoro::Task<> lock();
  // A trimmed, non-empty path becomes the chosen data directory; none or empty chooses the
  // default location. Then the decision runs again for that directory.
  QCoro::Task<> switchDataDirectory(std::optional<QString> path);
  // Moves the database files from `currentDirectory` (the directory in use when empty) to
  // `newDirectory` and makes it the data directory; a destination that already holds a database
  // is switched to and decided afresh. The database stays closed throughout. Never throws.
  QCoro::Task<MigrationResult> moveDataDirectory(QString newDirectory, QString currentDirectory);
  // Deletes the database and settings files and starts over at `needsSetup`.
  QCoro::Task<> resetAllData();

  // First protection of the data directory (encrypting a plaintext database in place).
  QCoro::Task<> protectWithPassphrase(QString passphrase, std::optional<QByteArray> keyFile, bool remember);
  QCoro::Task<UnlockStatus> unlockWithPassphrase(QString passphrase, std::optional<QByteArray> keyFile, bool remember);
  // Re-keys the database, header and settings to a new passphrase; on failure everything is as
  // it was, under the old key, and the failure reaches the caller.
  QCoro::Task<> changePassphrase(QString passphrase, std::optional<QByteArray> keyFile);
  bool hasPlaintextBackup() const;
  void deletePlaintextBackup();

  // The open failure text, or the missing-cipher explanation in a build without the cipher.
  static QString explainOpenFailure(const QString& message);
  // Whether the session key opens "corvane.db" (true without a file or for a plaintext one).
  bool canOpenWithSessionKey() const;

  // Lets tests stop protect and passphrase change between their file steps.
  void setFileStepHook(FileStepHook hook) { fileStepHook_ = std::move(hook); }

 signals:
  void stateChanged(const DatabaseOpenState& state);
  // The database instance and everything keyed by it (the AI settings' credentials) must be
  // built again.
  void unlockedAfresh();
  // The `data_dir` preference was saved (empty: the default location).
  void dataDirectoryChosen(const QString& directory);

 private:
  QCoro::Task<> openWithTimeout();
  QCoro::Task<> runOpen(quint64 generation, std::shared_ptr<bool> settled);
  QCoro::Task<> open(quint64 generation);
  QCoro::Task<> migrateSettings();
  // What every way into `unlocked` ends with: the settings migrations, the remembered key and the
  // new state; an open decision passes its generation and publishes only while it is current.
  QCoro::Task<> finishUnlock(bool remember, std::optional<quint64> generation = std::nullopt);
  void markUnlocked();
  void fail(const QString& message);
  // Publishes from a user action; an open decision still running can no longer publish.
  void publish(DatabaseOpenState state);
  // Publishes on behalf of the current open decision.
  void setState(DatabaseOpenState state);
  bool isCurrent(quint64 generation) const { return generation == openGeneration_; }
  DataFiles files() const;
  bool saveDataDirectoryPreference(const QString& directory);

  Services services_;
  MasterKeyCache keyCache_;
  std::chrono::milliseconds openTimeLimit_;
  DatabaseOpenState state_;
  QString dataDirectory_;
  quint64 openGeneration_ = 0;
  FileStepHook fileStepHook_;
  // Woken when an open decision finishes or reaches its time limit.
  CoroutineWaiters openSettled_;
};

} // namespace corvane
