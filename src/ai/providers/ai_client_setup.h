#pragma once

#include "ai/providers/ai_client.h"

namespace corvane {

// Everything a client may be given; `buildAiClient` hands each provider its share.
struct AiCollaborators {
  RecommendedModelLookup catalogue;
  ContextFitter ollamaFitter;
  ContextFitter lmStudioFitter;
  std::shared_ptr<ModelActivityRegistry> activities;
  std::shared_ptr<TokenUsageCounter> usage;
  std::shared_ptr<LastLoadedLocalModel> lastLoaded;
  std::function<std::optional<int>(const AiSettings&)> outputLimit;
  std::function<void(const AiSettings&)> outputCapNotice;
  std::optional<QSslConfiguration> tls;
};

// The client for `settings`: local runtimes get their context fitter (Ollama also the activity
// registry), every other provider the usage report, and every client the model-in-use notice.
// The learned output limit and its reset go to the Anthropic client, the only one that uses them.
std::shared_ptr<AiClient> buildAiClient(const AiSettings& settings, const AiCollaborators& with);

} // namespace corvane
