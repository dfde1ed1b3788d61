#pragma once

#include "ai/providers/provider_catalogue.h"
#include "support/loopback_http_server.h"

namespace corvane::test {

// The provider choices with the hosted ones answering at `server`, the loopback TLS server.
inline QList<ProviderPreset> presetsAimedAt(const LoopbackHttpServer& server) {
  QList<ProviderPreset> presets = providerPresets();
  for (ProviderPreset& preset : presets)
    if (isHostedProvider(preset.id)) preset.defaultBaseUrl = server.baseUrl() + QStringLiteral("v1");
  return presets;
}

} // namespace corvane::test
