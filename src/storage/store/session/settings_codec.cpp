#include "storage/store/session/settings_codec.h"

#include "app/log/errors.h"
#include "app/log/json_depth.h"
#include "storage/store/crypto/hkdf.h"
#include "storage/store/crypto/sealed_blob.h"
#include "storage/store/crypto/secure_bytes.h"
#include "storage/store/session/session_key_slot.h"

namespace corvane {

namespace {
constexpr char kSettingsKeyInfo[] = "corvane-settings-enc-key-1";
static_assert(sizeof(kSettingsKeyInfo) - 1 == 26);
} // namespace

QByteArray SecureSettingsCodec::settingsKey() const {
  const MasterKey& key = slot_.require(QStringLiteral("SecureSettingsCodec used while locked"));
  return hkdfSha256(key.bytes(), QByteArray(kSettingsKeyInfo), 32);
}

QByteArray SecureSettingsCodec::encrypt(const SettingsMap& map) const {
  ScopedSecret key(settingsKey());
  return seal(key.bytes(), QByteArray::fromStdString(map.dump()));
}

SettingsMap SecureSettingsCodec::decrypt(const QByteArray& sealed) const {
  ScopedSecret key(settingsKey());
  ScopedSecret plain(openSealed(key.bytes(), sealed));
  return parseSettingsObject(plain.bytes());
}

SettingsMap parseSettingsObject(const QByteArray& text) {
  requireJsonDepth(std::string_view(text.constData(), size_t(text.size())), QStringLiteral("settings"));
  SettingsMap map;
  try {
    // nlohmann's parser refuses malformed UTF-8 inside strings, which is the strict decoding.
    map = SettingsMap::parse(text.constBegin(), text.constEnd());
  } catch (const nlohmann::json::parse_error& error) {
    // The parser's own text quotes the input, which may hold an API key: only the offset is kept.
    throw FormatException(QStringLiteral("settings are not JSON"), qint64(error.byte));
  }
  if (!map.is_object()) throw FormatException(QStringLiteral("settings are not a JSON object"));
  return map;
}

} // namespace corvane
