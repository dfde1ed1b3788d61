/*
 * Derives `length` bytes from an input key with HKDF over SHA-256, using OpenSSL's EVP_KDF
 * interface. No salt is passed, so `info` is what keeps keys derived from one input apart.
 */
#include "storage/store/crypto/hkdf.h"

#include "app/log/errors.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/crypto.h>
#include <openssl/params.h>

#include <memory>

namespace corvane {

// The same key, info and length give the same bytes. HKDF yields at most 255 blocks of 32 bytes,
// so a length above 8160 ends in StateError.
QByteArray hkdfSha256(const QByteArray& inputKey, const QByteArray& info, int length) {
  std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr), &EVP_KDF_free);
  if (!kdf) throw StateError(QStringLiteral("HKDF is not available"));
  std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(EVP_KDF_CTX_new(kdf.get()), &EVP_KDF_CTX_free);
  if (!context) throw StateError(QStringLiteral("HKDF context could not be created"));
  char digest[] = "SHA256";
  // The parameters take writable pointers and do not copy, so both copies must live until the
  // derivation is over.
  QByteArray key = inputKey;
  QByteArray infoCopy = info;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, key.data(), size_t(key.size())),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoCopy.data(), size_t(infoCopy.size())),
      OSSL_PARAM_construct_end(),
  };
  QByteArray out(length, '\0');
  const bool ok = EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char*>(out.data()), size_t(length), params) == 1;
  // Wipes the local copy before the result is checked, so a failed derivation wipes it too; the
  // caller's key is untouched.
  OPENSSL_cleanse(key.data(), size_t(key.size()));
  if (!ok) throw StateError(QStringLiteral("HKDF derivation failed"));
  return out;
}

} // namespace corvane
