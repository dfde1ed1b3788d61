/*
 * Checks the sealed format, which is a 12-byte nonce, the ciphertext and a 16-byte tag, together
 * with key derivation and wiping. openSealed has two distinct failures: ArgumentError for input
 * too short to hold nonce and tag, and AuthenticationError when the tag does not verify.
 */
#include "app/log/errors.h"
#include "storage/store/crypto/crypto_errors.h"
#include "storage/store/crypto/hkdf.h"
#include "storage/store/crypto/sealed_blob.h"
#include "storage/store/crypto/secure_bytes.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

const QByteArray kKey(32, '\x42');

TEST(SealedBlob, RoundTripsAndDrawsANewNonceEachTime) {
  const QByteArray first = seal(kKey, "hello settings");
  const QByteArray second = seal(kKey, "hello settings");
  EXPECT_EQ(first.size(), 12 + 14 + 16);
  // Key and text are the same, so only a newly drawn nonce can make the first 12 bytes differ.
  EXPECT_NE(first.first(12), second.first(12));
  EXPECT_EQ(openSealed(kKey, first), QByteArray("hello settings"));
  EXPECT_EQ(openSealed(kKey, seal(kKey, {})), QByteArray());
}

TEST(SealedBlob, RefusesWrongKeyAlteredBytesAndShortInput) {
  const QByteArray sealed = seal(kKey, "payload");
  EXPECT_THROW(openSealed(QByteArray(32, '\x43'), sealed), AuthenticationError);
  // Flips one bit in the nonce (0), the first ciphertext byte (12) and the end of the tag (34 of
  // 35 bytes).
  for (int at : {0, 12, int(sealed.size()) - 1}) {
    QByteArray altered = sealed;
    altered[at] = char(altered[at] ^ 1);
    EXPECT_THROW(openSealed(kKey, altered), AuthenticationError) << "byte " << at;
  }
  try {
    openSealed(kKey, QByteArray(27, 'x'));
    FAIL() << "27 bytes opened";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Less than minimum length (12 + 16)"));
  }
  // Exactly nonce and tag: an empty message whose tag still has to verify.
  EXPECT_THROW(openSealed(kKey, QByteArray(28, 'x')), AuthenticationError);
}

TEST(Hkdf, MatchesTheRfc5869Vector) {
  // RFC 5869 test case 3: SHA-256, empty salt and info.
  const QByteArray ikm(22, '\x0b');
  // 42 bytes are more than one 32-byte SHA-256 output, so the expansion has to run a second round.
  EXPECT_EQ(hkdfSha256(ikm, {}, 42).toHex(),
            QByteArray("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"));
}

TEST(SecureBytes, ZeroBytesLeavesOnlyZeros) {
  QByteArray secret("secret");
  zeroBytes(secret);
  EXPECT_EQ(secret, QByteArray(6, '\0'));
  EXPECT_EQ(fillRandomKey(16).size(), 16);
}

} // namespace
} // namespace corvane
