#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace corvane {

class SessionKeySlot;

// The settings map: one JSON object of every preference but the data directory.
using SettingsMap = nlohmann::ordered_json;

// Seals the settings map under a key derived from the session's master key, so the settings
// file never shares a key with the database.
class SecureSettingsCodec {
 public:
  explicit SecureSettingsCodec(const SessionKeySlot& slot) : slot_(slot) {}

  // StateError "SecureSettingsCodec used while locked" without a live session key. The caller
  // zero-fills the result.
  QByteArray settingsKey() const;
  // Compact JSON, sealed with a fresh nonce.
  QByteArray encrypt(const SettingsMap& map) const;
  // ArgumentError for a blob under 28 bytes, AuthenticationError for a wrong key or altered
  // bytes, FormatException for text that is not strict UTF-8 JSON of an object.
  SettingsMap decrypt(const QByteArray& sealed) const;

 private:
  const SessionKeySlot& slot_;
};

// Parses UTF-8 JSON text that must hold an object; FormatException otherwise.
SettingsMap parseSettingsObject(const QByteArray& text);

} // namespace corvane
