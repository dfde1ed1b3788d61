/*
 * Holds the key bytes under a single owner and zero-fills them when the key is destroyed, replaced
 * or goes out of scope.
 */
#include "storage/store/session/master_key.h"

#include "app/log/errors.h"
#include "storage/store/crypto/secure_bytes.h"

namespace corvane {

MasterKey::MasterKey(QByteArray bytes) : bytes_(std::move(bytes)), destroyed_(false) {
  if (bytes_.size() != kBytes) {
    // Wiped here because the destructor does not run for an object whose constructor throws.
    zeroBytes(bytes_);
    throw ArgumentError(QStringLiteral("a master key has 32 bytes"));
  }
}

MasterKey::~MasterKey() { zeroBytes(bytes_); }

MasterKey::MasterKey(MasterKey&& other) noexcept : bytes_(std::move(other.bytes_)), destroyed_(other.destroyed_) {
  other.bytes_.clear();
  other.destroyed_ = true;
}

MasterKey& MasterKey::operator=(MasterKey&& other) noexcept {
  if (this != &other) {
    // The key being replaced is wiped before its buffer is released.
    zeroBytes(bytes_);
    bytes_ = std::move(other.bytes_);
    destroyed_ = other.destroyed_;
    other.bytes_.clear();
    other.destroyed_ = true;
  }
  return *this;
}

void MasterKey::requireLive() const {
  if (destroyed_) throw StateError(QStringLiteral("MasterKey already destroyed"));
}

MasterKey MasterKey::duplicate() const {
  requireLive();
  // Copies from the raw data, so the two keys have separate buffers and wiping one leaves the
  // other intact.
  return MasterKey(QByteArray(bytes_.constData(), bytes_.size()));
}

const QByteArray& MasterKey::bytes() const {
  requireLive();
  return bytes_;
}

QByteArray MasterKey::toHex() const {
  requireLive();
  return bytes_.toHex();
}

void MasterKey::destroy() {
  zeroBytes(bytes_);
  destroyed_ = true;
}

} // namespace corvane
