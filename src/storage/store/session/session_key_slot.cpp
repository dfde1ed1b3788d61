/*
 * Keeps one master key, destroying the old one before a new one takes its place.
 */
#include "storage/store/session/session_key_slot.h"

#include "app/log/errors.h"

namespace corvane {

void SessionKeySlot::set(MasterKey key) {
  forget();
  key_.emplace(std::move(key));
}

void SessionKeySlot::forget() {
  if (key_) key_->destroy();
  key_.reset();
}

const MasterKey& SessionKeySlot::require(const QString& lockedMessage) const {
  // A held key that was destroyed also counts as locked.
  if (!isUnlocked()) throw StateError(lockedMessage);
  return *key_;
}

} // namespace corvane
