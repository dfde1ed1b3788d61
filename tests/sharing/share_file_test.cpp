/*
 * Seals transfers into encrypted share files, opens them again and checks what each side refuses.
 * Sealing turns a transfer into a manifest, compresses it and encrypts it under a key derived from
 * the credentials; opening goes the other way. Both run as tasks, so awaitTask fetches the result
 * and failureOf turns an exception into text. Apart from the first test, the sealing and opening
 * tests pass in a RecordingDerivation, whose list of costs shows how often a key was derived and
 * at what cost.
 */
#include "share_test_support.h"

#include "support/await_task.h"

#include "sharing/share_container.h"
#include "sharing/share_errors.h"
#include "sharing/share_file.h"
#include "sharing/share_payload.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::awaitTask;
using test::failureOf;

// std::nullopt means no key file, which is not the same as an empty one; a case below depends on
// the difference.
const ShareCredentials kPassword{QStringLiteral("correct horse"), std::nullopt};

QString openFailure(const QByteArray& bytes, const ShareCredentials& credentials, const test::RecordingDerivation& derive) {
  return failureOf([&] { awaitTask(openShareFile(bytes, credentials, derive.derivation())); });
}

// Leaves the derivation argument at its default, so the real one runs four times, once to seal and
// once to open for each set of credentials.
TEST(ShareFile, RoundTripsWithTheRealDerivationByPasswordAndByKeyFile) {
  const ShareTransfer transfer = test::minimalTransfer();
  const ShareCredentials withKeyFile{QStringLiteral("pw"), QByteArray("key file bytes")};
  for (const ShareCredentials& credentials : {kPassword, withKeyFile}) {
    const QByteArray file = awaitTask(sealShareFile(transfer, credentials));
    const ShareHeader header = readShareHeader(readShareContainer(file).header);
    EXPECT_EQ(header.usesKeyFile, credentials.keyFile.has_value());
    EXPECT_EQ(header.kdfParams.memoryKiB, 32768u);
    EXPECT_EQ(header.salt.size(), 16);
    EXPECT_EQ(awaitTask(openShareFile(file, credentials)), transfer);
  }
}

TEST(ShareFile, TwoSealsDifferAndBothOpen) {
  test::RecordingDerivation derive;
  const ShareTransfer transfer = test::minimalTransfer();
  const QByteArray first = awaitTask(sealShareFile(transfer, kPassword, derive.derivation()));
  const QByteArray second = awaitTask(sealShareFile(transfer, kPassword, derive.derivation()));
  EXPECT_NE(first, second);
  EXPECT_EQ(awaitTask(openShareFile(first, kPassword, derive.derivation())), transfer);
  EXPECT_EQ(awaitTask(openShareFile(second, kPassword, derive.derivation())), transfer);
  // Two seals and two opens derive one key each. The opens must arrive at the same costs as the
  // seals, or they would get another key.
  ASSERT_EQ(derive.costs->size(), 4);
  for (const KdfCost& cost : *derive.costs) EXPECT_EQ(std::tie(cost.memoryKiB, cost.iterations, cost.parallelism),
                                                      std::make_tuple(32768u, 3u, 4u));
}

// Changed bytes and wrong credentials give the same error, because a failed authentication tag
// cannot tell which of the two happened.
TEST(ShareFile, AnyChangeAfterSealingOrOtherCredentialsFailAsWrongCredentials) {
  test::RecordingDerivation derive;
  const ShareCredentials keyFile{QStringLiteral("pw"), QByteArray("key file")};
  const QByteArray file = awaitTask(sealShareFile(test::minimalTransfer(), kPassword, derive.derivation()));
  const QByteArray keyFileFile = awaitTask(sealShareFile(test::minimalTransfer(), keyFile, derive.derivation()));
  // The associated data is everything before the nonce, so its size is the nonce's offset. The
  // cipher text starts 12 bytes later and the tag ends the file.
  const qsizetype nonceAt = readShareContainer(file).associatedData.size();
  const auto flipped = [&](qsizetype at) {
    QByteArray bytes = file;
    bytes[at] = char(bytes[at] ^ 0x01);
    return bytes;
  };
  QByteArray otherTime = file;
  // createdAt is the header's last member, so the first match is its end, and one step back is the
  // last millisecond digit.
  const qsizetype timeAt = otherTime.indexOf("Z\"}") - 1;
  // Swaps one digit for another, 3 to 4 or 9 to 8, so the length and the date stay valid and just
  // the authentication can notice.
  otherTime[timeAt] = otherTime[timeAt] == '9' ? '8' : char(otherTime[timeAt] + 1);

  const struct {
    const char* name;
    QByteArray bytes;
    ShareCredentials credentials;
  } cases[] = {
      {"nonce", flipped(nonceAt), kPassword},
      {"cipher text", flipped(nonceAt + 12), kPassword},
      {"tag", flipped(file.size() - 1), kPassword},
      {"createdAt", otherTime, kPassword},
      {"wrong password", file, {QStringLiteral("Correct horse"), std::nullopt}},
      {"key file missing", keyFileFile, {QStringLiteral("pw"), std::nullopt}},
      {"other key file", keyFileFile, {QStringLiteral("pw"), QByteArray("key filE")}},
      {"key file where none was used", file, {kPassword.password, QByteArray()}},
  };
  for (const auto& c : cases) EXPECT_EQ(openFailure(c.bytes, c.credentials, derive), "ShareWrongCredentials") << c.name;
  EXPECT_EQ(readShareHeader(readShareContainer(otherTime).header).createdAt.isValid(), true);
}

// A manifest that reads as an empty transfer, padded with spaces to exactly `size` bytes.
QByteArray manifestOfSize(qsizetype size) {
  // These 12 bytes are the smallest result, so size must be at least 12. Spaces after the opening
  // brace mean nothing in JSON.
  QByteArray manifest = "{\"schema\":1}";
  manifest.insert(1, QByteArray(size - manifest.size(), ' '));
  return manifest;
}

TEST(ShareFile, APayloadOpensUpToSixtyFourMebibytesInflated) {
  test::RecordingDerivation derive;
  // sealManifestBytes takes raw bytes, which allows a payload that sealShareFile itself would
  // refuse. The spaces compress so well that the 32 MB file limit stays out of play.
  EXPECT_EQ(openFailure(test::sealManifestBytes(manifestOfSize(kShareMaxPayloadBytes), kPassword), kPassword, derive), "ok");
  EXPECT_EQ(openFailure(test::sealManifestBytes(manifestOfSize(kShareMaxPayloadBytes + 1), kPassword), kPassword, derive),
            "ShareTooLarge: payload inflates past 64 MB");
}

TEST(ShareFile, APayloadThatIsNoManifestIsMalformed) {
  test::RecordingDerivation derive;
  // Expected texts are beginnings, since the JSON library adds more detail. Byte 0xC3 opens a
  // two-byte character, so the error falls on the quote after it, column 19.
  const struct {
    QByteArray manifest;
    QString expected;
  } cases[] = {
      {"[]", "ShareMalformedFile: payload is not an object"},
      {"{\"schema\":1", "ShareMalformedFile: payload could not be read: [json.exception.parse_error.101]"},
      {"{\"schema\":1,\"x\":\"\xc3\"}", "ShareMalformedFile: payload could not be read: [json.exception.parse_error.101] "
                                        "parse error at line 1, column 19: syntax error while parsing value - invalid "
                                        "string: ill-formed UTF-8 byte"},
      {"{\"a\":" + QByteArray(64, '[') + QByteArray(64, ']') + "}",
       "ShareMalformedFile: payload could not be read: the JSON nests deeper than 64 levels"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(openFailure(test::sealManifestBytes(c.manifest, kPassword), kPassword, derive).startsWith(c.expected))
        << c.expected.toStdString();
}

TEST(SharePayload, InflateRefusesCutAndTrailingStreams) {
  const QByteArray gzip = deflateSharePayload(QByteArray(100'000, 'a'));
  EXPECT_EQ(inflateSharePayload(gzip), QByteArray(100'000, 'a'));
  const QString damaged = "ShareMalformedFile: payload could not be decompressed: ";
  EXPECT_EQ(failureOf([&] { inflateSharePayload(gzip.chopped(1)); }), damaged + "the stream is cut short");
  EXPECT_EQ(failureOf([&] { inflateSharePayload({}); }), damaged + "the stream is cut short");
  // The gzip format allows several members in a row, but a payload must be exactly one.
  EXPECT_EQ(failureOf([&] { inflateSharePayload(gzip + gzip); }), damaged + "bytes follow the end of the stream");
  EXPECT_EQ(failureOf([&] { inflateSharePayload("not gzip at all"); }), damaged + "incorrect header check");
  // A bomb is stopped by the count, whatever its declared size.
  const QByteArray bomb = deflateSharePayload(QByteArray(1000, '\0').repeated(70'000));
  // 70,000,000 zeros exceed the limit of 64 * 1,048,576 = 67,108,864 bytes.
  EXPECT_EQ(failureOf([&] { inflateSharePayload(bomb); }), "ShareTooLarge: payload inflates past 64 MB");
}

TEST(ShareFile, SealingRefusesWhatNoReceiverCouldOpen) {
  test::RecordingDerivation derive;
  const auto sealFailure = [&](const ShareTransfer& transfer) {
    return failureOf([&] { awaitTask(sealShareFile(transfer, kPassword, derive.derivation())); });
  };
  ShareTransfer manyNodes = test::minimalTransfer();
  // resize counts rows already present, so the total is 50001, one over the limit.
  manyNodes.tables[2].rows.resize(50'001, ShareRow{{"origin_id", "n"}});
  EXPECT_EQ(sealFailure(manyNodes), "ShareTooLarge: nodes has 50001 rows; the limit is 50000");

  const auto withTexts = [](int count, const std::function<std::string()>& text) {
    ShareTransfer transfer = test::minimalTransfer();
    for (int i = 0; i < count; ++i) transfer.tables[2].rows.push_back(ShareRow{{"note", text()}});
    return transfer;
  };
  // 65 texts of 1 MiB pass 64 MiB inflated, yet compress to very little, so this limit is met and
  // not the file's.
  EXPECT_EQ(sealFailure(withTexts(65, [] { return std::string(1'048'576, 'a'); })),
            "ShareTooLarge: payload inflates past 64 MB");
  QRandomGenerator random(7);
  const auto noise = [&] {
    // The size is a multiple of 4, so fillRange covers the whole uninitialized buffer.
    QByteArray bytes(786'000, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64().toStdString();
  };
  // 45 * 786,000 = 35,370,000 random bytes cannot be squeezed below 33,554,432, while their base64
  // text, 47,160,000 characters, stays under the payload limit.
  EXPECT_EQ(sealFailure(withTexts(45, noise)), "ShareTooLarge: file is larger than 32 MB");
  EXPECT_TRUE(derive.costs->isEmpty()) << "refused before deriving";
}

} // namespace
} // namespace corvane
