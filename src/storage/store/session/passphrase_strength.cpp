/*
 * Scores a passphrase as effective length times bits per character, scaled so that 80 bits or more
 * give 1.
 */
#include "storage/store/session/passphrase_strength.h"

#include <QSet>

#include <algorithm>

namespace corvane {

double passphraseStrength(const QString& passphrase) {
  if (passphrase.trimmed().isEmpty()) return 0;
  bool lower = false, upper = false, digit = false, other = false;
  // Counted in code points, so a character outside the basic plane is one character.
  QList<char32_t> characters;
  for (char32_t c : passphrase.toUcs4()) {
    const bool space = QChar::isSpace(c);
    if (c >= U'a' && c <= U'z') lower = true;
    else if (c >= U'A' && c <= U'Z') upper = true;
    else if (c >= U'0' && c <= U'9') digit = true;
    else if (!space) other = true;
    if (!space) characters.append(c);
  }
  // Entry 0 is not reached: a passphrase that is not blank has at least one class.
  static constexpr int kBitsByClasses[] = {0, 4, 5, 6, 7};
  const int bits = kBitsByClasses[int(lower) + int(upper) + int(digit) + int(other)];
  const auto n = double(characters.size());
  const auto d = double(QSet<char32_t>(characters.begin(), characters.end()).size());
  // For "aaaaaaaa", n is 8 and d is 1, so 1 + 0.15 * 7 = 2.05; at 4 bits that scores about 0.10.
  const double effectiveLength = d + 0.15 * (n - d);
  return std::clamp(effectiveLength * bits / 80.0, 0.0, 1.0);
}

} // namespace corvane
