/*
 * Keeps the master key in the OS credential store as Base64 text, so that a later start can open
 * the database without the passphrase. A loaded key is handed out only after it has opened the
 * header's token; a stored value that fails is removed. Of the store's failures only those of a
 * write reach the caller.
 */
#include "storage/store/session/master_key_cache.h"

#include "app/log/log.h"
#include "platform/secure_storage.h"
#include "storage/store/crypto/secure_bytes.h"
#include "storage/store/session/crypto_header.h"
#include "storage/store/session/key_material.h"
#include "storage/store/session/session_key_slot.h"

namespace corvane {

namespace {
const QString kEntryName = QString::fromLatin1(MasterKeyCache::kEntry);
LogFields errorField() { return {ErrorLogField(QStringLiteral("err"), std::current_exception())}; }
} // namespace

QCoro::Task<std::optional<MasterKey>> MasterKeyCache::loadCachedMasterKey(QString headerPath) {
  const auto header = readCryptoHeader(headerPath);
  // Without a header the key can't be checked, so the store is not even asked and its entry stays.
  if (!header) co_return std::nullopt;
  std::optional<QByteArray> stored;
  try {
    stored = co_await storage_.read(kEntryName);
  } catch (...) {
    // A failed read says nothing about the entry, so it is kept for the next start.
    Log::warn(QStringLiteral("[crypto] cached key unreadable"), errorField());
    co_return std::nullopt;
  }
  if (!stored) co_return std::nullopt;
  ScopedSecret encoded(std::move(*stored));
  // Decoding is strict: one invalid character gives an empty result, which then fails the length
  // test. A valid entry has 44 characters for the 32 bytes.
  const auto decoded = QByteArray::fromBase64Encoding(encoded.bytes(), QByteArray::AbortOnBase64DecodingErrors);
  ScopedSecret bytes(decoded ? decoded.decoded : QByteArray());
  if (bytes.bytes().size() == MasterKey::kBytes) {
    MasterKey key{QByteArray(bytes.bytes().constData(), MasterKey::kBytes)};
    if (verifyMasterKey(key, *header)) co_return std::move(key);
    key.destroy();
  }
  // Reached for a damaged entry or a key that does not fit this header; removing it spares the
  // next start the same attempt.
  QCoro::Task<> forget = forgetCachedMasterKey();
  co_await forget;
  co_return std::nullopt;
}

QCoro::Task<> MasterKeyCache::cacheMasterKey() {
  if (!slot_.isUnlocked()) co_return;
  ScopedSecret encoded(slot_.require(QString()).bytes().toBase64());
  // A failure is passed on, and finishUnlock decides that it does not stop the unlock.
  co_await storage_.write(kEntryName, encoded.bytes());
}

QCoro::Task<> MasterKeyCache::forgetCachedMasterKey() {
  try {
    co_await storage_.remove(kEntryName);
  } catch (...) {
    Log::warn(QStringLiteral("[crypto] cached key not cleared"), errorField());
  }
}

QCoro::Task<bool> MasterKeyCache::hasCachedMasterKey() {
  try {
    std::optional<QByteArray> stored = co_await storage_.read(kEntryName);
    // Only the presence matters here, so the key text is wiped right after the read.
    if (stored) zeroBytes(*stored);
    co_return stored.has_value();
  } catch (...) {
    Log::warn(QStringLiteral("[crypto] OS secure storage unavailable"), errorField());
    co_return false;
  }
}

QCoro::Task<> MasterKeyCache::setRememberKey(bool on) {
  if (on)
    co_await cacheMasterKey();
  else
    co_await forgetCachedMasterKey();
}

QCoro::Task<bool> MasterKeyCache::isRememberAvailable() {
  try {
    co_return co_await storage_.isAvailable();
  } catch (...) {
    Log::warn(QStringLiteral("[crypto] OS secure storage unavailable"), errorField());
    co_return false;
  }
}

} // namespace corvane
