#pragma once

#include "storage/store/session/settings_codec.h"

#include <QCoroTask>

#include <functional>

namespace corvane {

class CredentialStore;
class SessionKeySlot;
class SettingsFile;

inline constexpr int kSettingsSchemaVersion = 1;

// Seals a legacy plain "settings.json" into "settings.enc" (which removes the plain file) when the
// session is unlocked and no sealed file exists yet. Failures are logged, never passed on.
QCoro::Task<> migrateLegacySettingsFile(SettingsFile& settings, const SessionKeySlot& slot, QString dataDirectory);

// Brings the settings map to the current schema after an unlock: a legacy `ai_api_key` moves
// into the credential store, which is asked for only then (so an unused directory gets no
// database file). Failures are logged, never passed on.
QCoro::Task<> migrateSettingsSchema(SettingsFile& settings, std::function<CredentialStore&()> credentials);

// The map with a non-empty `ai_api_key` of a non-empty `ai_provider_id` moved to the provider's
// "apiKey" credential (read back to prove it landed) and the settings key emptied.
SettingsMap moveApiKeyToCredentials(const SettingsMap& map, const std::function<CredentialStore&()>& credentials);

// `settings_schema_version`: missing, not an integer or negative counts as 0.
int settingsSchemaVersion(const SettingsMap& map);

} // namespace corvane
