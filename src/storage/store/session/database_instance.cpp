#include "storage/store/session/database_instance.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "storage/schema/schema_inspection.h"
#include "storage/schema/schema_upgrade.h"
#include "storage/sql/connection.h"
#include "storage/sql/migration.h"
#include "storage/store/boundary_writes.h"
#include "storage/store/session/background_connection.h"
#include "storage/store/session/cipher_database.h"
#include "storage/store/session/credential_store.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/log_checkpoints.h"
#include "storage/store/session/session_key_slot.h"

namespace corvane {

DatabaseInstance::DatabaseInstance(const SessionKeySlot& slot, std::function<QString()> dataDirectory)
    : slot_(slot), dataDirectory_(std::move(dataDirectory)) {}

DatabaseInstance::~DatabaseInstance() = default;

namespace {
const QString kLocked = QStringLiteral("Database opened while locked: no master key in the session");
}

sql::Connection& DatabaseInstance::connection() {
  if (connection_) return *connection_;
  if (heldClosed_) throw StateError(QStringLiteral("The database is closed while its files are moved"));
  if (!slot_.isUnlocked()) throw DatabaseClosedError(kLocked);
  const MasterKey& key = slot_.require(kLocked);
  std::unique_ptr<sql::Connection> db = openKeyedDatabase(DataFiles(dataDirectory_()).database(), key);
  sql::migrate(*db, schema::kSchemaVersion, schema::appSchemaStrategy(store::sweepBoundaryWrites(*db)));
  loggedPages_ = 0;
  checkpointedAtPages_ = 0;
  followLogLength(*db, loggedPages_);
  connection_ = std::move(db);
  return *connection_;
}

CredentialStore& DatabaseInstance::credentials() {
  if (!credentials_) credentials_ = std::make_unique<CredentialStore>(connection());
  return *credentials_;
}

QFuture<std::exception_ptr> DatabaseInstance::runInBackground(std::function<void(sql::Connection&)> work) {
  return inBackground(std::move(work), true);
}

QFuture<std::exception_ptr> DatabaseInstance::readInBackground(std::function<void(sql::Connection&)> work) {
  return inBackground(std::move(work), false);
}

QFuture<std::exception_ptr> DatabaseInstance::inBackground(std::function<void(sql::Connection&)> work,
                                                           bool inTransaction) {
  // Opened (and brought to the current schema) here first, so the second connection only opens.
  connection();
  if (!background_) background_ = std::make_unique<BackgroundConnection>();
  const QString path = DataFiles(dataDirectory_()).database();
  MasterKey key = slot_.require(kLocked).duplicate();
  return inTransaction ? background_->run(path, std::move(key), std::move(work))
                       : background_->read(path, std::move(key), std::move(work));
}

void DatabaseInstance::finishBackgroundWork() {
  if (background_) background_->finish();
}

void DatabaseInstance::checkpointLogWhenLong() {
  // A session locked before its connection closed has no key left to open the checkpoint's.
  if (!connection_ || !slot_.isUnlocked() || checkpoint_.isRunning()) return;
  // The last checkpoint's failure, the opening of its connection included, is told once; the
  // log stays whole and the next one tries again.
  if (checkpoint_.isFinished() && checkpoint_.resultCount() > 0) {
    if (const std::exception_ptr failure = checkpoint_.result())
      Log::warn(QStringLiteral("[db] a checkpoint of the write-ahead log failed"),
                {ErrorLogField(QStringLiteral("err"), failure)});
    checkpoint_ = {};
  }
  // The log starts over only at a write begun after a checkpoint that copied all of it. Edits in
  // quick succession each begin before the last checkpoint ended, so the log grows on past the
  // threshold: a checkpoint after every one of them would sync the file at every edit. The next
  // one waits until as many pages again were logged, as often as the engine's own would run.
  const int pages = loggedPages_.load(std::memory_order_relaxed);
  if (pages < checkpointedAtPages_) checkpointedAtPages_ = 0;  // started over since
  if (pages - checkpointedAtPages_ < kCheckpointAfterLogPages) return;
  if (!checkpoints_) checkpoints_ = std::make_unique<BackgroundConnection>(QStringLiteral("database checkpoints"));
  // The checkpoint's thread reads and writes only its own connection; the engine orders its copy
  // with the other connections' commits and reads through the file's locks, never waiting.
  checkpointedAtPages_ = pages;
  ++checkpointsStarted_;
  checkpoint_ = checkpoints_->read(DataFiles(dataDirectory_()).database(), slot_.require(kLocked).duplicate(),
                                   [](sql::Connection& db) { checkpointPassively(db); });
}

void DatabaseInstance::finishLogCheckpoint() { checkpoint_.waitForFinished(); }

void DatabaseInstance::holdClosed(bool held) {
  if (held) invalidate();
  heldClosed_ = held;
}

void DatabaseInstance::invalidate() {
  if (connection_) emit aboutToClose();
  // Work under way ends whole before the files may be moved, switched or rekeyed.
  if (background_) background_->close();
  // Closed before the last connection, whose close writes the whole log into the file.
  if (checkpoints_) checkpoints_->close();
  credentials_.reset();
  connection_.reset();
  emit invalidated();
}

} // namespace corvane
