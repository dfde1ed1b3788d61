#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane {

// The operating system's credential store. Values are secrets: implementations never log them
// and never keep them in plain files. Failures raise PlatformException (code and message);
// MissingPluginException when no store is reachable on this machine.
class SecureStorage {
 public:
  virtual ~SecureStorage() = default;

  // Whether a credential store answers at all (no store means "remember" is unavailable).
  virtual QCoro::Task<bool> isAvailable() = 0;
  // The stored value, or nothing when there is no entry under `key`.
  virtual QCoro::Task<std::optional<QByteArray>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QByteArray value) = 0;
  // Removing an entry that does not exist succeeds.
  virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace corvane
