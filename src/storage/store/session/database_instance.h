#pragma once

#include "app/log/errors.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace corvane::sql {
class Connection;
}

namespace corvane {

class BackgroundConnection;
class CredentialStore;
class SessionKeySlot;

// The database was used while the session holds no key: it is locked, or was closed while the
// caller was on its way to it.
class DatabaseClosedError : public StateError {
 public:
  using StateError::StateError;
};

// The one application database: "corvane.db" of the current data directory, opened lazily at its
// first use with the session key and brought to the current schema. `invalidate` closes it (lock,
// directory switch, passphrase change, unlock, move); everything that holds the connection or
// the credential store is told: `aboutToClose` first, so watched queries end while their
// connection still exists, then `invalidated`, after which it asks again.
class DatabaseInstance : public QObject {
  Q_OBJECT

 public:
  DatabaseInstance(const SessionKeySlot& slot, std::function<QString()> dataDirectory);
  ~DatabaseInstance() override;

  // Opens on first use. DatabaseClosedError "Database opened while locked: no master key in the
  // session" without a live key; SqlCipherUnavailableException in a build without the cipher.
  sql::Connection& connection();
  CredentialStore& credentials();
  // Runs `work` in one transaction on a second connection owned by a thread of its own, so this
  // thread need not wait while it writes; pieces run one at a time in the order given. Opens the
  // database here first, failing as `connection` does. The future holds the work's error or
  // null. The database closes only after the work given has ended.
  QFuture<std::exception_ptr> runInBackground(std::function<void(sql::Connection&)> work);
  // The same for reads, outside any transaction (see BackgroundConnection::read).
  QFuture<std::exception_ptr> readInBackground(std::function<void(sql::Connection&)> work);
  // Waits until the background work given so far has ended.
  void finishBackgroundWork();
  // Once the log has grown past kCheckpointAfterLogPages, starts a passive checkpoint on a
  // connection and thread of its own, unless one is under way; returns at once. The commits on
  // `connection` leave the checkpoint to this (see log_checkpoints.h). Until the log starts over,
  // the next one starts only once as many pages again were logged.
  void checkpointLogWhenLong();
  // Checkpoints checkpointLogWhenLong started, for tests.
  int checkpointsStarted() const { return checkpointsStarted_; }
  // Waits until a checkpoint started by checkpointLogWhenLong has ended.
  void finishLogCheckpoint();
  bool isOpen() const { return connection_ != nullptr; }
  void invalidate();
  // Closes the database and, while held, keeps it closed: every use fails, so nothing reopens it
  // in a folder whose files are being moved, where a write would land in the copy about to go.
  void holdClosed(bool held);

 signals:
  void aboutToClose();
  void invalidated();

 private:
  QFuture<std::exception_ptr> inBackground(std::function<void(sql::Connection&)> work, bool inTransaction);

  const SessionKeySlot& slot_;
  std::function<QString()> dataDirectory_;
  // The log's length after the last commit on `connection_`, written on the commit's thread.
  std::atomic<int> loggedPages_ = 0;
  std::unique_ptr<sql::Connection> connection_;
  std::unique_ptr<CredentialStore> credentials_;
  std::unique_ptr<BackgroundConnection> background_;  // made at its first use
  std::unique_ptr<BackgroundConnection> checkpoints_;  // made at its first use
  QFuture<std::exception_ptr> checkpoint_;
  int checkpointedAtPages_ = 0;  // the log's length when the last checkpoint started
  int checkpointsStarted_ = 0;
  bool heldClosed_ = false;
};

} // namespace corvane
