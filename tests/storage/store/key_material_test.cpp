/*
 * Checks the path from a passphrase and an optional key file to a usable 32-byte master key, and
 * the JSON header that lets a later unlock recognise that key. Derivation is compared with a
 * direct call to the Argon2 library, and the header is compared byte for byte with its expected
 * text. The fixture tests then join both: key material is created, its header is written to a
 * temporary folder, and unlocking derives the key again and puts it in a session slot when the
 * header's check value confirms it. Asynchronous calls go through awaitTask, so each result or
 * exception arrives in the test itself.
 */
#include "app/log/errors.h"
#include "storage/store/crypto/passphrase_key.h"
#include "storage/store/session/crypto_header.h"
#include "storage/store/session/key_material.h"
#include "storage/store/session/session_key_slot.h"
#include "storage/store/session/settings_codec.h"

#include "support/await_task.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <argon2.h>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(PassphraseKey, MatchesArgon2idReferenceAndMixesTheKeyFileDigest) {
  const QByteArray salt(16, '\x01');
  // Memory in KiB, iterations and parallelism, kept small so that the test runs fast. Argon2 needs
  // at least 8 KiB per lane, so four lanes need 32 and 64 is enough.
  const KdfCost cheap{64, 1, 4};
  const QByteArray plain = test::awaitTask(derivePassphraseKey(QStringLiteral("pässword"), std::nullopt, salt, cheap));
  EXPECT_EQ(plain.size(), 32);
  const QByteArray withFile = test::awaitTask(derivePassphraseKey(QStringLiteral("pässword"), QByteArray("key file"), salt, cheap));
  EXPECT_NE(withFile, plain);
  // The key file enters as its SHA-256 digest appended to the UTF-8 password, without separator.
  QByteArray input = QStringLiteral("pässword").toUtf8() + QCryptographicHash::hash("key file", QCryptographicHash::Sha256);
  QByteArray expected(32, '\0');
  // The library takes iterations before memory, the reverse of KdfCost, hence 1, 64 here against
  // {64, 1, 4} above. The input is 41 bytes: nine for the password, whose "ä" takes two in UTF-8,
  // and 32 for the digest.
  ASSERT_EQ(argon2id_hash_raw(1, 64, 4, input.constData(), input.size(), salt.constData(), salt.size(), expected.data(), 32),
            ARGON2_OK);
  EXPECT_EQ(withFile, expected);
}

TEST(PassphraseKey, RefusesADamagedCostWithAnErrorOnTheCaller) {
  // Zero memory is below what Argon2 accepts. It has to surface as an ArgumentError, not as a key
  // or as a failure lost inside the task.
  EXPECT_THROW(test::awaitTask(derivePassphraseKey(QStringLiteral("p"), std::nullopt, QByteArray(16, '\x01'), {0, 3, 4})),
               ArgumentError);
}

TEST(CryptoHeader, WritesMembersInOrderWithTwoSpaceIndent) {
  CryptoHeader header;
  // Sixteen zero bytes encode to 22 times "A" plus "==", and twelve 0xff bytes to sixteen "/"
  // without padding, so the expected text covers both padded and unpadded base64.
  header.salt = QByteArray(16, '\x00');
  header.verifyNonce = QByteArray(12, '\xff');
  header.verifyCipher = QByteArray("abc");
  header.usesKeyFile = true;
  // Comparing the whole text fixes member order, indentation and the missing final newline. The
  // cost is never set above, so 32768, 3 and 4 are also the defaults of a new header.
  EXPECT_EQ(cryptoHeaderJson(header), QByteArray("{\n"
                                                 "  \"version\": 1,\n"
                                                 "  \"kdf\": \"argon2id\",\n"
                                                 "  \"salt\": \"AAAAAAAAAAAAAAAAAAAAAA==\",\n"
                                                 "  \"memoryKiB\": 32768,\n"
                                                 "  \"iterations\": 3,\n"
                                                 "  \"parallelism\": 4,\n"
                                                 "  \"verifyNonce\": \"////////////////\",\n"
                                                 "  \"verifyCipher\": \"YWJj\",\n"
                                                 "  \"usesKeyFile\": true\n"
                                                 "}"));
  const CryptoHeader back = parseCryptoHeader(cryptoHeaderJson(header));
  EXPECT_EQ(back.salt, header.salt);
  EXPECT_EQ(back.verifyCipher, header.verifyCipher);
  EXPECT_TRUE(back.usesKeyFile);
}

TEST(CryptoHeader, ReadsOptionalKeyFileAndRefusesBrokenFiles) {
  // "version", "kdf" and "usesKeyFile" are all absent and the header still parses, the last one
  // reading as false. "AAAA" decodes to three bytes, so parsing does not refuse a nonce for being
  // shorter than twelve.
  const QByteArray withoutKeyFile =
      R"({"salt":"AAAAAAAAAAAAAAAAAAAAAA==","memoryKiB":8,"iterations":1,"parallelism":1,"verifyNonce":"AAAA","verifyCipher":"AAAA"})";
  EXPECT_FALSE(parseCryptoHeader(withoutKeyFile).usesKeyFile);
  // One input per kind of damage: no JSON at all, an array at the top, a missing verifyCipher, a
  // salt outside the base64 alphabet, and a number given as a string.
  for (const QByteArray& broken : {QByteArray("not json"), QByteArray("[]"),
                                   QByteArray(R"({"salt":"AAAA","memoryKiB":8,"iterations":1,"parallelism":1,"verifyNonce":"AAAA"})"),
                                   QByteArray(R"({"salt":"%%%","memoryKiB":8,"iterations":1,"parallelism":1,"verifyNonce":"AAAA","verifyCipher":"AAAA"})"),
                                   QByteArray(R"({"salt":"AAAA","memoryKiB":"8","iterations":1,"parallelism":1,"verifyNonce":"AAAA","verifyCipher":"AAAA"})")}) {
    EXPECT_THROW(parseCryptoHeader(broken), FormatException) << broken.constData();
  }
  QTemporaryDir dir;
  EXPECT_FALSE(readCryptoHeader(dir.filePath("absent.json")).has_value());
  QFile file(dir.filePath("bad.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{");
  file.close();
  // Reading from disk reports a damaged file just like an absent one, with an empty optional,
  // whereas parseCryptoHeader throws. The key file question then answers false.
  EXPECT_FALSE(readCryptoHeader(file.fileName()).has_value());
  EXPECT_FALSE(headerUsesKeyFile(file.fileName()));
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty folder,
// no header file and its own slot.
class KeyMaterialTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString headerPath() const { return dir.filePath("crypto_header.json"); }
  SessionKeySlot slot;
};

TEST_F(KeyMaterialTest, CreatedKeyVerifiesAndUnlocksOnlyWithTheSameCredentials) {
  KeyMaterial material = test::awaitTask(createKeyMaterial(QStringLiteral("correct horse"), QByteArray("file bytes")));
  EXPECT_EQ(material.header.cost.memoryKiB, 32768u);
  EXPECT_EQ(material.header.salt.size(), 16);
  EXPECT_EQ(material.header.verifyNonce.size(), 12);
  EXPECT_EQ(material.header.verifyCipher.size(), 24 + 16);
  EXPECT_TRUE(material.header.usesKeyFile);
  EXPECT_TRUE(verifyMasterKey(material.key, material.header));
  writeCryptoHeader(headerPath(), material.header);

  struct Attempt {
    const char* passphrase;
    std::optional<QByteArray> keyFile;
    UnlockStatus expected;
  };
  // The matching attempt comes last, so the slot has not been filled yet when the three failing
  // ones check that it stays locked. Each of them differs from the right credentials in one part:
  // no key file, another key file, another passphrase.
  for (const Attempt& attempt : {Attempt{"correct horse", std::nullopt, UnlockStatus::wrongCredentials},
                                 Attempt{"correct horse", QByteArray("other bytes"), UnlockStatus::wrongCredentials},
                                 Attempt{"wrong", QByteArray("file bytes"), UnlockStatus::wrongCredentials},
                                 Attempt{"correct horse", QByteArray("file bytes"), UnlockStatus::success}}) {
    const UnlockResult result =
        test::awaitTask(deriveAndVerifyKey(slot, headerPath(), QString::fromUtf8(attempt.passphrase), attempt.keyFile));
    EXPECT_EQ(result.status, attempt.expected) << attempt.passphrase;
    EXPECT_EQ(slot.isUnlocked(), attempt.expected == UnlockStatus::success);
  }
  // The key derived again from the header's salt and cost must be the created key itself, not
  // merely one that passes the check.
  EXPECT_EQ(slot.require({}).bytes(), material.key.bytes());
}

TEST_F(KeyMaterialTest, NoHeaderIsNotInitializedAndShortTokenFails) {
  // Nothing has written the header file yet, and this must be told apart from wrong credentials.
  EXPECT_EQ(test::awaitTask(deriveAndVerifyKey(slot, headerPath(), QStringLiteral("x"), std::nullopt)).status,
            UnlockStatus::notInitialized);
  KeyMaterial material = test::awaitTask(createKeyMaterial(QStringLiteral("x"), std::nullopt));
  CryptoHeader cut = material.header;
  cut.verifyCipher = cut.verifyCipher.first(15);  // 12 + 15 = 27 bytes in all
  EXPECT_FALSE(verifyMasterKey(material.key, cut));
}

TEST(MasterKey, HexIsLowerCaseAndDestroyedKeyRefusesUse) {
  MasterKey key(QByteArray::fromHex("00ff10ab00ff10ab00ff10ab00ff10ab00ff10ab00ff10ab00ff10ab00ff10ab"));
  EXPECT_EQ(key.toHex(), QByteArray("00ff10ab00ff10ab00ff10ab00ff10ab00ff10ab00ff10ab00ff10ab00ff10ab"));
  MasterKey copy = key.duplicate();
  key.destroy();
  try {
    key.toHex();
    // Reached only if toHex() returns, so a destroyed key that still answers fails the test.
    FAIL();
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("MasterKey already destroyed"));
  }
  // The duplicate owns its bytes: destroying the original leaves all 32 in place.
  EXPECT_EQ(copy.bytes().size(), 32);
  EXPECT_THROW(MasterKey(QByteArray(31, 'x')), ArgumentError);
}

TEST(CryptoHeader, SettingsAndHeaderNestedDeeperThan256LevelsAreFormatErrors) {
  const QByteArray deep = QByteArray(100000, '{') + QByteArray(100000, '}');
  EXPECT_THROW(parseCryptoHeader(deep), FormatException);
  EXPECT_THROW(parseSettingsObject(deep), FormatException);
  // Arrays may nest directly, so this text is well-formed JSON and its depth, one object around
  // 100000 arrays, is the only reason to refuse it.
  EXPECT_THROW(parseSettingsObject("{\"a\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"), FormatException);
}

} // namespace
} // namespace corvane
