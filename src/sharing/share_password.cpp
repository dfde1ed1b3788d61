/*
 * Draws a readable random password by rejection sampling and checks the form's fields before
 * sealing. The two jobs share no state, and the byte source is passed in, so the draw loop does
 * not depend on where its bytes come from.
 */
#include "sharing/share_password.h"

#include "storage/store/session/passphrase_strength.h"

#include <QRandomGenerator>

namespace corvane {

namespace {

// The array's terminating NUL is not a character to draw, hence the - 1.
constexpr int kAlphabetSize = sizeof(kSharePasswordAlphabet) - 1;
constexpr int kFirstRejectedByte = 256 / kAlphabetSize * kAlphabetSize;
constexpr int kGroups = 5;
constexpr int kGroupLength = 4;

static_assert(kAlphabetSize == 31 && kFirstRejectedByte == 248);

} // namespace

std::uint8_t secureRandomByte() { return static_cast<std::uint8_t>(QRandomGenerator::system()->generate() & 0xFF); }

QString generateSharePassword(const RandomByteSource& random) {
  QString password;
  password.reserve(kGroups * (kGroupLength + 1) - 1);
  for (int group = 0; group < kGroups; ++group) {
    if (group > 0) password += QLatin1Char('-');
    for (int index = 0; index < kGroupLength; ++index) {
      // Byte 250 is drawn again, while byte 33 gives 33 % 31 = 2, the letter c.
      std::uint8_t byte = random();
      while (byte >= kFirstRejectedByte) byte = random();
      password += QLatin1Char(kSharePasswordAlphabet[byte % kAlphabetSize]);
    }
  }
  return password;
}

std::optional<QString> validateSealInput(const SealInput& input) {
  if (!input.typeOwn) return std::nullopt;
  if (input.password.isEmpty()) return QStringLiteral("Enter a password.");
  if (input.confirmation != input.password) return QStringLiteral("Passwords do not match.");
  // A key file lifts the strength rule, but not the checks for an empty or mismatched password
  // above.
  if (!input.useKeyFile && passphraseStrength(input.password) < kMinimumPassphraseStrength)
    return QStringLiteral(
        "That password is too weak. Use a longer mix of letters, numbers and symbols \u2014 or add a key file.");
  if (input.useKeyFile && !input.hasKeyFile) return QStringLiteral("Select your key file.");
  return std::nullopt;
}

} // namespace corvane
