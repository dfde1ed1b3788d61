#pragma once

#include "settings/tracked_settings.h"

namespace corvane {

// Starts writing one key of the settings map without awaiting it: a learned limit that cannot be
// saved (locked, disk full) is logged and never fails the reply that taught it.
void startSavingLimits(TrackedSettings& settings, std::string key, SettingsMap value);

} // namespace corvane
