#pragma once

#include "settings/ai_settings.h"
#include "storage/store/session/settings_file.h"

namespace corvane {

// The AI settings record as the settings map stores it. The key stored under `ai_api_key` comes
// back as apiKey; the workspace id is never read from the map. A value of the wrong kind counts
// as absent (and is logged); malformed collections skip their bad entries. baseUrls and
// modelsByProvider carry the stored address and model under the stored provider.
AiSettings readStoredAiSettings(const SettingsMap& map);

// The edit that writes the twelve `ai_` keys of `record` and nothing else; `storedApiKey` goes
// into `ai_api_key` (empty while the credential store holds the key).
SettingsEdit aiSettingsKeysEdit(const AiSettings& record, const QString& storedApiKey);

} // namespace corvane
