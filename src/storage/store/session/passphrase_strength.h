#pragma once

#include <QString>

namespace corvane {

// How hard a passphrase (or share password) is to guess, from 0 to 1: character classes give the
// bits per character, and a repeated character adds little length. Below
// `kMinimumPassphraseStrength` a new passphrase is refused.
double passphraseStrength(const QString& passphrase);

inline constexpr double kMinimumPassphraseStrength = 0.5;

} // namespace corvane
