#pragma once

#include "settings/ai_settings.h"

#include <QString>

#include <utility>

namespace corvane::test {

// An AI settings record as read from storage, for the given provider, model and base URL.
inline AiSettings loadedAiSettings(QString providerId, QString model = {}, QString baseUrl = {}) {
  AiSettings settings;
  settings.loaded = true;
  settings.providerId = std::move(providerId);
  settings.model = std::move(model);
  settings.baseUrl = std::move(baseUrl);
  return settings;
}

} // namespace corvane::test
