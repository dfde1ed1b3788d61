#pragma once

#include "storage/store/session/master_key.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane {

class SecureStorage;
class SessionKeySlot;

// The verified master key kept in the operating system's credential store, so the next start
// opens without the passphrase. None of these throws: store failures are logged and read as
// "no cached key".
class MasterKeyCache {
 public:
  static constexpr char kEntry[] = "corvane_master_key_v1";

  MasterKeyCache(SecureStorage& storage, SessionKeySlot& slot) : storage_(storage), slot_(slot) {}

  // With a readable header at `headerPath`: the cached key when it opens the header's token. The
  // caller makes it the session key (an open that was overtaken meanwhile must not). A key that
  // fails the token is removed from the store at once.
  QCoro::Task<std::optional<MasterKey>> loadCachedMasterKey(QString headerPath);
  // Stores the session key; throws when the store refuses (so "remember" can say it failed).
  QCoro::Task<> cacheMasterKey();
  QCoro::Task<> forgetCachedMasterKey();
  QCoro::Task<bool> hasCachedMasterKey();
  // On: caches the session key when there is one. Off: forgets the cached key.
  QCoro::Task<> setRememberKey(bool on);
  // Whether a credential store answers here; without one "remember" is unavailable.
  QCoro::Task<bool> isRememberAvailable();

 private:
  SecureStorage& storage_;
  SessionKeySlot& slot_;
};

} // namespace corvane
