#pragma once

#include "app/log/errors.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace corvane::sql {
class Connection;
}

namespace corvane {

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
  bool isOpen() const { return connection_ != nullptr; }
  void invalidate();

 signals:
  void aboutToClose();
  void invalidated();

 private:
  const SessionKeySlot& slot_;
  std::function<QString()> dataDirectory_;
  std::unique_ptr<sql::Connection> connection_;
  std::unique_ptr<CredentialStore> credentials_;
};

} // namespace corvane
