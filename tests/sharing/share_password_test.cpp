/*
 * Drives the password generator with scripted bytes, so its output can be compared exactly, and
 * checks which message a seal form's input gets when several things are wrong.
 */
#include "share_test_support.h"

#include "sharing/share_password.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <vector>

namespace corvane {
namespace {

// Hands out `bytes` in order, then wraps around.
RandomByteSource fixedBytes(std::vector<std::uint8_t> bytes) {
  // The position lives in the closure, hence mutable. The list must not be empty, as the remainder
  // by zero is undefined.
  return [bytes = std::move(bytes), next = size_t(0)]() mutable { return bytes[next++ % bytes.size()]; };
}

// The alphabet has 31 characters and 8 * 31 = 248. Taking the eight bytes above 247 as well would
// make the first eight characters likelier.
TEST(SharePassword, IsFiveGroupsOfFourAlphabetCharactersAndRedrawsBytesFrom248Up) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 20; ++i) {
    bytes.push_back(std::uint8_t(248 + i % 8));  // each rejected, drawn again
    bytes.push_back(std::uint8_t(i));
  }
  const QString password = generateSharePassword(fixedBytes(bytes));
  EXPECT_EQ(password, QStringLiteral("abcd-efgh-jkmn-pqrs-tuvw"));

  // 247 is the last byte taken: 247 % 31 = 30, the alphabet's last character; 31 wraps to the first.
  EXPECT_EQ(generateSharePassword(fixedBytes({247, 31, 30, 62})), QStringLiteral("9a9a-9a9a-9a9a-9a9a-9a9a"));

  const QRegularExpression shape(QStringLiteral("^[abcdefghjkmnpqrstuvwxyz2-9]{4}(-[abcdefghjkmnpqrstuvwxyz2-9]{4}){4}$"));
  // These draws use the default source, so just their shape can be checked.
  for (int round = 0; round < 50; ++round) {
    const QString drawn = generateSharePassword();
    EXPECT_TRUE(shape.match(drawn).hasMatch()) << drawn.toStdString();
  }
}

TEST(SealInput, TypedPasswordChecksRunInOrderAndAGeneratedOneIsNeverChecked) {
  const QString strong = QStringLiteral("Quartz-Lantern-Orbit-42!");
  const QString weakText = QStringLiteral(
      "That password is too weak. Use a longer mix of letters, numbers and symbols \u2014 or add a key file.");
  struct Case {
    const char* name;
    // In order: typed by the user, password, repetition, key file wanted, key file chosen.
    SealInput input;
    // std::nullopt means the input may be sealed.
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {"generated, nothing typed", {false, {}, {}, false, false}, std::nullopt},
      {"generated, key file on but none chosen", {false, {}, {}, true, false}, std::nullopt},
      {"empty before mismatch", {true, {}, QStringLiteral("x"), false, false}, QStringLiteral("Enter a password.")},
      {"mismatch before weakness", {true, QStringLiteral("a"), QStringLiteral("b"), false, false},
       QStringLiteral("Passwords do not match.")},
      {"weak without key file", {true, QStringLiteral("a"), QStringLiteral("a"), false, false}, weakText},
      {"weak passes with key file on, but one must be chosen", {true, QStringLiteral("a"), QStringLiteral("a"), true, false},
       QStringLiteral("Select your key file.")},
      {"weak with a chosen key file", {true, QStringLiteral("a"), QStringLiteral("a"), true, true}, std::nullopt},
      {"strong without key file", {true, strong, strong, false, false}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(validateSealInput(c.input), c.expected) << c.name;
}

} // namespace
} // namespace corvane
