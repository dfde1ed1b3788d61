/*
 * Encrypts and authenticates byte arrays with AES-256-GCM through OpenSSL, and opens them again.
 * Sealing joins nonce, cipher text and tag into one array; opening first splits that array by the
 * fixed lengths at its two ends. Both directions check the key and nonce sizes, take a fresh
 * context and feed it the associated data before the payload.
 */
#include "storage/store/crypto/sealed_blob.h"

#include "app/log/errors.h"
#include "storage/store/crypto/crypto_errors.h"
#include "storage/store/crypto/secure_bytes.h"

#include <openssl/evp.h>

#include <memory>

namespace corvane {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context) throw StateError(QStringLiteral("AES-GCM context could not be created"));
  return context;
}

// The const overload reads without detaching, while the other calls data(), which first gives the
// array a buffer of its own, so output never lands in shared bytes.
const unsigned char* bytesOf(const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); }
unsigned char* bytesOf(QByteArray& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

// OpenSSL gets bare pointers and reads 32 and 12 bytes from them, so a shorter array must be
// stopped here or it would be read past its end.
void requireKeyShape(const QByteArray& key, const QByteArray& nonce) {
  if (key.size() != 32) throw ArgumentError(QStringLiteral("AES-256-GCM needs a 32-byte key"));
  if (nonce.size() != kSealNonceBytes) throw ArgumentError(QStringLiteral("AES-GCM needs a 12-byte nonce"));
}

// Associated data goes in as an update without output before the payload; none skips the step.
bool addAssociatedData(EVP_CIPHER_CTX* context, const QByteArray& associatedData, bool encrypt) {
  if (associatedData.isEmpty()) return true;
  int ignored = 0;
  const auto update = encrypt ? &EVP_EncryptUpdate : &EVP_DecryptUpdate;
  return update(context, nullptr, &ignored, bytesOf(associatedData), int(associatedData.size())) == 1;
}

} // namespace

SealedParts splitSealedBlob(const QByteArray& blob) {
  if (blob.size() < kSealNonceBytes + kSealTagBytes)
    throw ArgumentError(QStringLiteral("Less than minimum length (12 + 16)"));
  // A 40-byte blob splits into 12, 12 and 16 bytes; one of exactly 28 is accepted and has an empty
  // cipher text.
  return {blob.first(kSealNonceBytes), blob.sliced(kSealNonceBytes, blob.size() - kSealNonceBytes - kSealTagBytes),
          blob.last(kSealTagBytes)};
}

QByteArray sealWithNonce(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain,
                         const QByteArray& associatedData) {
  requireKeyShape(key, nonce);
  CipherContext context = newContext();
  QByteArray cipherText(plain.size(), '\0');
  QByteArray tag(kSealTagBytes, '\0');
  int written = 0;
  int finalWritten = 0;
  // The chain stops at the first failed step. Its order matters: the tag can be fetched only after
  // the final call has computed it.
  const bool ok = EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), bytesOf(nonce)) == 1 &&
                  addAssociatedData(context.get(), associatedData, true) &&
                  EVP_EncryptUpdate(context.get(), bytesOf(cipherText), &written, bytesOf(plain), int(plain.size())) == 1 &&
                  EVP_EncryptFinal_ex(context.get(), bytesOf(cipherText) + written, &finalWritten) == 1 &&
                  EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kSealTagBytes, tag.data()) == 1;
  if (!ok) throw StateError(QStringLiteral("AES-GCM sealing failed"));
  return nonce + cipherText + tag;
}

QByteArray seal(const QByteArray& key, const QByteArray& plain) {
  // GCM loses its protection when a nonce repeats under one key, hence a new random one per call.
  return sealWithNonce(key, fillRandomKey(kSealNonceBytes), plain);
}

QByteArray openSealed(const QByteArray& key, const QByteArray& blob, const QByteArray& associatedData) {
  SealedParts parts = splitSealedBlob(blob);
  requireKeyShape(key, parts.nonce);
  CipherContext context = newContext();
  QByteArray plain(parts.cipherText.size(), '\0');
  int written = 0;
  int finalWritten = 0;
  // The expected tag has to be set before the final call, which compares it with the computed one.
  const bool started = EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), bytesOf(parts.nonce)) == 1 &&
                       addAssociatedData(context.get(), associatedData, false) &&
                       EVP_DecryptUpdate(context.get(), bytesOf(plain), &written, bytesOf(parts.cipherText),
                                         int(parts.cipherText.size())) == 1 &&
                       EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kSealTagBytes, parts.tag.data()) == 1;
  if (!started) throw StateError(QStringLiteral("AES-GCM opening failed"));
  if (EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + written, &finalWritten) != 1) {
    // The update step has already written decrypted bytes that failed the check, so they are wiped
    // before the throw.
    zeroBytes(plain);
    throw AuthenticationError(QStringLiteral("the sealed data did not authenticate"));
  }
  return plain;
}

} // namespace corvane
