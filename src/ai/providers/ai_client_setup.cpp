/*
 * Copies into a fresh set of parts what the provider id calls for, then creates the client from
 * it. Parts not handed over stay null or empty.
 */
#include "ai/providers/ai_client_setup.h"

namespace corvane {

std::shared_ptr<AiClient> buildAiClient(const AiSettings& settings, const AiCollaborators& with) {
  AiClientParts parts;
  parts.catalogue = with.catalogue;
  parts.lastLoaded = with.lastLoaded;
  parts.tls = with.tls;
  if (settings.providerId == QLatin1String("ollama")) {
    parts.fitter = with.ollamaFitter;
    parts.activities = with.activities;
  } else if (settings.providerId == QLatin1String("lmstudio")) {
    parts.fitter = with.lmStudioFitter;
  } else {
    // Reached by hosted providers only, so a local runtime's client has a null usage counter.
    parts.usage = with.usage;
  }
  // Separate from the chain above because an Anthropic client needs these as well as the usage
  // counter.
  if (settings.isAnthropic()) {
    parts.outputLimit = with.outputLimit;
    parts.outputCapNotice = with.outputCapNotice;
  }
  return AiClient::create(settings, std::move(parts));
}

} // namespace corvane
