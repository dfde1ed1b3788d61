#pragma once

#include <QByteArray>

namespace corvane {

// The sealed form used for the verification token and the settings file: a 12-byte nonce, the
// AES-256-GCM ciphertext, then the 16-byte tag. No associated data.
inline constexpr int kSealNonceBytes = 12;
inline constexpr int kSealTagBytes = 16;

struct SealedParts {
  QByteArray nonce;
  QByteArray cipherText;
  QByteArray tag;
};

// Splits a sealed blob; throws ArgumentError "Less than minimum length (12 + 16)" when it is
// shorter than nonce and tag together.
SealedParts splitSealedBlob(const QByteArray& blob);

// Seals `plain` under the 32-byte `key` with the given 12-byte nonce; returns nonce, cipher text
// and tag joined. `associatedData` is authenticated with the tag but not stored in the blob.
QByteArray sealWithNonce(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain,
                         const QByteArray& associatedData = {});
// Seals with a fresh random nonce.
QByteArray seal(const QByteArray& key, const QByteArray& plain);
// Opens a sealed blob; throws AuthenticationError when the tag does not verify (wrong key, altered
// bytes or other associated data) and ArgumentError when the blob is too short.
QByteArray openSealed(const QByteArray& key, const QByteArray& blob, const QByteArray& associatedData = {});

} // namespace corvane
