/*
 * Builds the client at once from the current settings, then again on each change signal.
 */
#include "ai/providers/ai_client_provider.h"

#include "settings/ai_settings_source.h"

namespace corvane {

// `client_` is built from the member `collaborators_`, since the parameter has been moved from;
// the member must therefore stay declared before `client_`.
AiClientProvider::AiClientProvider(AiSettingsSource& settings, AiCollaborators collaborators)
    : collaborators_(std::move(collaborators)), client_(buildAiClient(settings.value(), collaborators_)) {
  connect(&settings, &AiSettingsSource::changed, this, &AiClientProvider::rebuild);
}

// The new client is stored before the signal, so a listener calling `client()` already gets it.
void AiClientProvider::rebuild(const AiSettings& settings) {
  client_ = buildAiClient(settings, collaborators_);
  emit changed(client_);
}

} // namespace corvane
