/*
 * Turns a passphrase and an optional key file into a master key and tells whether it is the right
 * one. createKeyMaterial seals a fixed label under a new key and keeps the result in the header;
 * deriveAndVerifyKey repeats the derivation with that header's salt and cost, and verifyMasterKey
 * accepts the key only if the label comes out again.
 */
#include "storage/store/session/key_material.h"

#include "app/log/log.h"
#include "storage/store/crypto/sealed_blob.h"
#include "storage/store/crypto/secure_bytes.h"
#include "storage/store/session/session_key_slot.h"

namespace corvane {

namespace {

// Sealed into every header; a derived key is right exactly when it opens this text again.
constexpr char kVerificationLabel[] = "corvane-master-key-check";
// The terminating null is not counted, nor is it sealed. Changing the label would make every
// existing header reject its correct passphrase.
static_assert(sizeof(kVerificationLabel) - 1 == 24);

constexpr int kSaltBytes = 16;

} // namespace

QString enumName(UnlockStatus status) {
  switch (status) {
    case UnlockStatus::success: return QStringLiteral("success");
    case UnlockStatus::wrongCredentials: return QStringLiteral("wrongCredentials");
    case UnlockStatus::notInitialized: return QStringLiteral("notInitialized");
    case UnlockStatus::dbError: return QStringLiteral("dbError");
  }
  return {};
}

QCoro::Task<MasterKey> deriveMasterKey(QString passphrase, std::optional<QByteArray> keyFile, CryptoHeader header) {
  co_return MasterKey(co_await derivePassphraseKey(std::move(passphrase), std::move(keyFile), header.salt, header.cost));
}

QCoro::Task<KeyMaterial> createKeyMaterial(QString passphrase, std::optional<QByteArray> keyFile) {
  CryptoHeader header;
  header.salt = fillRandomKey(kSaltBytes);
  // Noted before the key file is moved into the derivation.
  header.usesKeyFile = keyFile.has_value();
  MasterKey key = co_await deriveMasterKey(std::move(passphrase), std::move(keyFile), header);
  const QByteArray sealed = seal(key.bytes(), QByteArray(kVerificationLabel));
  // The sealed text starts with its nonce. verifyMasterKey joins the two parts in this same order
  // before opening them.
  header.verifyNonce = sealed.first(kSealNonceBytes);
  header.verifyCipher = sealed.sliced(kSealNonceBytes);
  co_return KeyMaterial{std::move(key), std::move(header)};
}

bool verifyMasterKey(const MasterKey& key, const CryptoHeader& header) {
  try {
    ScopedSecret opened(openSealed(key.bytes(), header.verifyNonce + header.verifyCipher));
    const QString text = QString::fromUtf8(opened.bytes());
    // A round trip through UTF-16 that changes the bytes means they were not strict UTF-8.
    return text.toUtf8() == opened.bytes() && text == QLatin1String(kVerificationLabel);
  } catch (...) {
    Log::debug(QStringLiteral("[crypto] verify token did not open"), {ErrorLogField(QStringLiteral("err"), std::current_exception())});
    return false;
  }
}

QCoro::Task<UnlockResult> deriveAndVerifyKey(SessionKeySlot& slot, QString headerPath, QString passphrase,
                                             std::optional<QByteArray> keyFile) {
  const auto header = readCryptoHeader(headerPath);
  if (!header) co_return UnlockResult{UnlockStatus::notInitialized};
  MasterKey key = co_await deriveMasterKey(std::move(passphrase), std::move(keyFile), *header);
  if (!verifyMasterKey(key, *header)) {
    // The rejected key is wiped at once and the slot is not touched, so a session key already
    // there survives a mistyped passphrase.
    key.destroy();
    co_return UnlockResult{UnlockStatus::wrongCredentials};
  }
  slot.set(std::move(key));
  co_return UnlockResult{UnlockStatus::success};
}

} // namespace corvane
