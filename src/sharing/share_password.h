#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace corvane {

// One byte from a secure random source; tests pass a fixed sequence.
using RandomByteSource = std::function<std::uint8_t()>;

// The system's secure random source, one byte at a time.
std::uint8_t secureRandomByte();

// The 31 characters a generated share password is made of: no i, l, o, 0 or 1, which read alike.
inline constexpr char kSharePasswordAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";

// Twenty alphabet characters in five groups of four joined by "-". A byte of 248 or more is drawn
// again, since 248 = 8 x 31 keeps every character equally likely.
QString generateSharePassword(const RandomByteSource& random = &secureRandomByte);

// What the share dialog's form holds when the user asks to save.
struct SealInput {
  bool typeOwn = false;
  QString password;
  QString confirmation;
  bool useKeyFile = false;
  bool hasKeyFile = false;
};

// The sentence that blocks sealing, or none. Only a typed password is checked: a generated one is
// strong, and with no key file chosen it seals alone.
std::optional<QString> validateSealInput(const SealInput& input);

} // namespace corvane
