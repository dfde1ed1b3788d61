/*
 * Replaces the current AI settings record and tells listeners, but only when the new record
 * differs.
 */
#include "settings/ai_settings_source.h"

namespace corvane {

void AiSettingsSource::set(AiSettings settings) {
  if (settings == value_) return;
  value_ = std::move(settings);
  emit changed(value_);
}

} // namespace corvane
