/*
 * Feeds hand-built bytes and JSON through the part of opening a share file that needs no password:
 * readShareContainer splits the bytes, readShareHeader validates the header, and readShareFile
 * guards the size on disk. headerText makes a valid header, a case may alter it, fileWithHeader
 * wraps it, and readBoth returns the outcome as text. That text is "ok" or the error's name,
 * followed by its message if there is one. Expected texts are compared whole, so rewording a
 * message breaks its cases here.
 */
#include "share_test_support.h"

#include "sharing/share_container.h"
#include "sharing/share_errors.h"
#include "sharing/share_header.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::failureOf;

// The 13 bytes a container starts with: 8 of magic, 1 of version, 4 of big-endian header length.
// The length is whatever the caller passes, so a case can announce a header that does not match
// the bytes that follow.
QByteArray prefix(quint8 version, quint32 headerLength) {
  QByteArray bytes(kShareMagic, 8);
  bytes.append(char(version));
  char length[4];
  qToBigEndian(headerLength, length);
  return bytes + QByteArray(length, 4);
}

// A whole file around header text: prefix, header, nonce, no cipher text, tag.
QByteArray fileWithHeader(const QByteArray& header, quint8 version = 1) {
  // A 12-byte nonce and a 16-byte tag make up the 28 filler bytes. Their value is irrelevant
  // because nothing here decrypts, but their number is not: with 27 the file must read as cut
  // short.
  return prefix(version, quint32(header.size())) + header + QByteArray(28, '\x01');
}

// Sixteen bytes encode to 24 base64 characters ending in "==", and the case for missing padding
// relies on that when it chops the last two.
const QByteArray kSalt = QByteArray(16, '\x5a').toBase64();

// A header written as a seal writes it, with `change` applied to its members.
QByteArray headerText(const std::function<void(nlohmann::json&)>& change = {}) {
  nlohmann::json header = {{"version", 1},           {"kdf", "argon2id"},     {"salt", kSalt.toStdString()},
                           {"memoryKiB", 32768},     {"iterations", 3},       {"parallelism", 4},
                           {"cipher", "aes-256-gcm"}, {"compression", "gzip"}, {"usesKeyFile", false},
                           {"scopeKind", "map"},     {"createdAt", "2026-01-01T00:00:00.123Z"}};
  // Calling an empty std::function throws std::bad_function_call, so the default argument has to
  // be skipped.
  if (change) change(header);
  return QByteArray::fromStdString(header.dump());
}

// A container error ends the read before the header is looked at, so the text also shows which
// stage refused.
QString readBoth(const QByteArray& bytes) {
  return failureOf([&] { readShareHeader(readShareContainer(bytes).header); });
}

QByteArray nested(int depth) {
  return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Some inputs are wrong in two ways to pin the order of the checks: one byte over the limit with a
// wrong magic must report the size. Twelve bytes keep the magic but not the whole 13-byte prefix,
// which counts as no share file, while a whole prefix with nothing behind it is one cut short.
// Length 4097 is implausible even though 5000 bytes follow.
TEST(ShareContainer, ChecksEachFieldInOrderWithItsOwnText) {
  const QByteArray valid = fileWithHeader(headerText());
  QByteArray wrongMagic = valid;
  wrongMagic[3] = 'x';
  // Zeros at exactly the limit pass the size check and fail on the magic, which shows that the
  // limit itself is allowed.
  QByteArray maxSize(kShareMaxFileBytes, '\0');
  // JSON allows spaces after the closing brace, so the header reaches the 4096-byte limit and
  // still parses.
  QByteArray padded = headerText();
  padded.append(QByteArray(4096 - padded.size(), ' '));
  // The object is a level of its own: 63 lists inside it make 64 levels, which parse and then fail
  // for the missing salt, while 64 lists make 65 and are refused during parsing.
  const QByteArray deepHeader = "{\"x\":" + nested(63) + "}";
  const QByteArray tooDeepHeader = "{\"x\":" + nested(64) + "}";

  // The UTF-8 case holds the JSON library's own wording. Its bad byte is the ninth, hence column
  // 9, and it appears in the message as the replacement character EF BF BD.
  const struct {
    const char* name;
    QByteArray bytes;
    QString expected;
  } cases[] = {
      {"valid", valid, "ok"},
      {"exactly 32 MiB with a wrong magic", maxSize, "ShareNotAShareFile"},
      {"one byte over 32 MiB, magic wrong too", maxSize + "x", "ShareTooLarge: file is larger than 32 MB"},
      {"12 bytes", prefix(1, 0).first(12), "ShareNotAShareFile"},
      {"wrong magic", wrongMagic, "ShareNotAShareFile"},
      {"13 bytes, header length 0", prefix(1, 0), "ShareMalformedFile: the file is cut short"},
      {"container version 0", fileWithHeader(headerText(), 0), "ok"},
      {"container version 2", fileWithHeader(headerText(), 2),
       "ShareUnsupportedFile: this file was made by a newer version of the app (container 2)"},
      {"container version 255", fileWithHeader(headerText(), 255),
       "ShareUnsupportedFile: this file was made by a newer version of the app (container 255)"},
      {"header of 4096 bytes", fileWithHeader(padded), "ok"},
      {"header length 4097", prefix(1, 4097) + QByteArray(5000, ' '), "ShareMalformedFile: header length is implausible"},
      {"header length 2^32 - 1", prefix(1, 0xffffffffu) + QByteArray(100, ' '),
       "ShareMalformedFile: header length is implausible"},
      {"one byte short of the tag", fileWithHeader(headerText()).chopped(1), "ShareMalformedFile: the file is cut short"},
      {"header not UTF-8", fileWithHeader("{\"kdf\":\"\xff\"}"),
       "ShareMalformedFile: the header could not be read: [json.exception.parse_error.101] parse error at line 1, "
       "column 9: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\xef\xbf\xbd'"},
      {"header a list", fileWithHeader("[1]"), "ShareMalformedFile: the header is not an object"},
      {"header 64 levels deep", fileWithHeader(deepHeader), "ShareMalformedFile: no salt"},
      {"header 65 levels deep", fileWithHeader(tooDeepHeader),
       "ShareMalformedFile: the header could not be read: the JSON nests deeper than 64 levels"},
  };
  for (const auto& c : cases) EXPECT_EQ(readBoth(c.bytes), c.expected) << c.name;
}

// Accepted costs are 8192 to 1048576 KiB of memory, 1 to 10 iterations and 1 to 16 lanes of
// parallelism. Below the range or missing means damaged, except that missing parallelism is
// accepted; above it means costlier than allowed. With both kinds present, damage is reported.
TEST(ShareHeader, ReadsDefaultsAndRefusesAlgorithmsSaltsTypesAndCosts) {
  // The returned closures outlive this call, so they capture by copy.
  const auto erase = [](const char* key) { return [=](nlohmann::json& h) { h.erase(key); }; };
  const auto set = [](const char* key, nlohmann::json value) { return [=](nlohmann::json& h) { h[key] = value; }; };
  const QString damaged = "ShareMalformedFile: the key derivation settings are damaged";
  const QString costlier =
      "ShareUnsupportedFile: this file asks for a costlier key derivation than this version of the app allows";
  const QString unreadableSalt = "ShareMalformedFile: the header value salt cannot be read";

  // Missing algorithm names are filled in before the check, so the message names all three. A salt
  // of the wrong type reads as absent, unlike the other values. Memory of 18446744073709551615
  // must count as too costly; taken as a signed number it would be -1 and read as damaged.
  const struct {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    QString expected;
  } cases[] = {
      {"no kdf, cipher or compression",
       [](nlohmann::json& h) { h.erase("kdf"), h.erase("cipher"), h.erase("compression"); }, "ok"},
      {"other cipher, others missing",
       [](nlohmann::json& h) { h.erase("kdf"), h.erase("compression"), h["cipher"] = "chacha20"; },
       "ShareUnsupportedFile: this file uses argon2id/chacha20/gzip, which this version of the app does not implement"},
      {"other compression", set("compression", "zstd"),
       "ShareUnsupportedFile: this file uses argon2id/aes-256-gcm/zstd, which this version of the app does not implement"},
      {"kdf a number", set("kdf", 7), "ShareMalformedFile: the header value kdf cannot be read"},
      {"no salt", erase("salt"), "ShareMalformedFile: no salt"},
      {"salt a number", set("salt", 5), "ShareMalformedFile: no salt"},
      {"salt not base64", set("salt", "!!!!"), unreadableSalt},
      {"salt without padding", set("salt", kSalt.chopped(2).toStdString()), unreadableSalt},
      {"salt of 7 bytes", set("salt", QByteArray(7, 'a').toBase64().toStdString()), unreadableSalt},
      {"salt of 8 bytes", set("salt", QByteArray(8, 'a').toBase64().toStdString()), "ok"},
      {"memory at the floor", set("memoryKiB", 8192), "ok"},
      {"memory below the floor", set("memoryKiB", 8191), damaged},
      {"memory missing", erase("memoryKiB"), damaged},
      {"memory negative", set("memoryKiB", -1), damaged},
      {"memory at the ceiling", set("memoryKiB", 1048576), "ok"},
      {"memory above the ceiling", set("memoryKiB", 1048577), costlier},
      {"memory past 64 bits", set("memoryKiB", 18446744073709551615ull), costlier},
      {"memory as text", set("memoryKiB", "32768"), "ShareMalformedFile: the header value memoryKiB cannot be read"},
      {"memory fractional", set("memoryKiB", 32768.5), "ShareMalformedFile: the header value memoryKiB cannot be read"},
      {"iterations 1", set("iterations", 1), "ok"},
      {"iterations 0", set("iterations", 0), damaged},
      {"iterations missing", erase("iterations"), damaged},
      {"iterations 10", set("iterations", 10), "ok"},
      {"iterations 11", set("iterations", 11), costlier},
      {"parallelism missing reads 1", erase("parallelism"), "ok"},
      {"parallelism 0", set("parallelism", 0), damaged},
      {"parallelism 16", set("parallelism", 16), "ok"},
      {"parallelism 17", set("parallelism", 17), costlier},
      {"damage wins over cost", [](nlohmann::json& h) { h["iterations"] = 0, h["memoryKiB"] = 1 << 30; }, damaged},
      {"usesKeyFile as text", set("usesKeyFile", "yes"), "ShareMalformedFile: the header value usesKeyFile cannot be read"},
      {"scopeKind a list", set("scopeKind", nlohmann::json::array()),
       "ShareMalformedFile: the header value scopeKind cannot be read"},
      {"createdAt a number", set("createdAt", 5), "ShareMalformedFile: the header value createdAt cannot be read"},
  };
  for (const auto& c : cases) EXPECT_EQ(readBoth(fileWithHeader(headerText(c.change))), c.expected) << c.name;
}

TEST(ShareHeader, MissingValuesReadAsTheirDefaults) {
  const ShareHeader written = readShareHeader(nlohmann::json::parse(headerText().toStdString()));
  EXPECT_EQ(written.salt, QByteArray(16, '\x5a'));
  EXPECT_EQ(written.kdfParams.memoryKiB, 32768u);
  // The count is 2026-01-01T00:00:00 UTC in milliseconds plus 123, so losing the fraction while
  // parsing would fail here.
  EXPECT_EQ(written.createdAt, QDateTime::fromMSecsSinceEpoch(1'767'225'600'123, QTimeZone::utc()));

  // Without a time zone this is midnight in local time, so the fallback differs from the UTC epoch
  // on machines set to another zone.
  const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0));
  // The null value is a marker for removing createdAt, not a value to write. Absent and
  // unparseable text both fall back to the default, whereas a number is refused in the test above.
  for (const auto& createdAt : {nlohmann::json(), nlohmann::json("yesterday")}) {
    const ShareHeader header = readShareHeader(nlohmann::json::parse(headerText([&](nlohmann::json& h) {
      h.erase("scopeKind"), h.erase("usesKeyFile"), h.erase("parallelism");
      if (createdAt.is_null()) h.erase("createdAt");
      else h["createdAt"] = createdAt;
    }).toStdString()));
    EXPECT_EQ(header.scopeKind, "map");
    EXPECT_FALSE(header.usesKeyFile);
    EXPECT_EQ(header.kdfParams.parallelism, 1u);
    EXPECT_EQ(header.createdAt, epoch);
  }
}

// Compares the text byte for byte. The order is not alphabetical, so toJson has to return a JSON
// type that keeps insertion order; a plain nlohmann::json would sort the keys.
TEST(ShareHeader, WritesItsKeysInOrderWithMillisecondsInUtc) {
  EXPECT_EQ(test::sealedHeader().toJson().dump(),
            "{\"version\":1,\"kdf\":\"argon2id\",\"salt\":\"" + kSalt.toStdString() +
                "\",\"memoryKiB\":32768,\"iterations\":3,\"parallelism\":4,\"cipher\":\"aes-256-gcm\","
                "\"compression\":\"gzip\",\"usesKeyFile\":false,\"scopeKind\":\"map\","
                "\"createdAt\":\"2026-01-01T00:00:00.123Z\"}");
}

TEST(ShareFileReading, ChecksTheSizeBeforeReadingAnything) {
  QTemporaryDir folder;
  const QString path = folder.filePath("big.cvshare");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Sets the length without writing 32 MiB from the test.
  ASSERT_TRUE(file.resize(kShareMaxFileBytes));
  file.close();
  // The file has no magic and is still returned: readShareFile judges the size and leaves the
  // content to readShareContainer.
  EXPECT_EQ(readShareFile(path).size(), kShareMaxFileBytes);
  ASSERT_TRUE(QFile::resize(path, kShareMaxFileBytes + 1));
  EXPECT_EQ(failureOf([&] { readShareFile(path); }), "ShareTooLarge: file is larger than 32 MB");
  EXPECT_EQ(failureOf([&] { readShareFile(folder.filePath("missing")); }),
            "FileSystemException: the share file could not be opened");
}

} // namespace
} // namespace corvane
