#pragma once

#include "ai/providers/model_profile.h"
#include "settings/ai_settings.h"

namespace corvane {

// The model used with a local runtime when the user switches to it: its last model when the
// catalogue knows it for that runtime, else the runtime's first catalogue entry; a runtime
// without catalogue entries keeps its last model, else "qwen2.5:7b".
QString modelForProvider(const AiSettings& settings, const QString& providerId, const RecommendedModelsLookup& catalogue);

// Catalogue entries in the order the model list shows them: by tool-use evidence in reverse of
// its declared order, then the largest download first (an unknown size counts as 0), then in
// catalogue order.
QList<RecommendedModel> sortRecommendedModels(QList<RecommendedModel> entries);

// Whether models can be downloaded into the runtime at `baseUrl` from this machine: always for
// Ollama (its API pulls models), for LM Studio only when the address is this machine itself.
bool downloadsAllowedHere(const QString& providerId, const QString& baseUrl);

// Whether a save must set the model up first: a local runtime that allows downloads from here,
// a catalogue model that is not present, and no download of it running.
bool shouldProvisionModel(bool downloadsAllowed, bool downloadActive, bool modelPresent, bool modelInCatalogue,
                          const QString& providerId);

} // namespace corvane
