#pragma once

#include "storage/store/session/master_key.h"

#include <optional>

namespace corvane {

// The one slot for the live master key of this application. It is owned by the composition
// root and handed to everything that keys the database or the settings file.
class SessionKeySlot {
 public:
  // Replaces (and destroys) any key held before.
  void set(MasterKey key);
  // Destroys the held key and empties the slot.
  void forget();
  bool isUnlocked() const { return key_ && !key_->isDestroyed(); }
  // The live key, or StateError with `lockedMessage` when there is none.
  const MasterKey& require(const QString& lockedMessage) const;

 private:
  std::optional<MasterKey> key_;
};

} // namespace corvane
