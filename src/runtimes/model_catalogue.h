#pragma once

#include "ai/providers/model_profile.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::runtimes {

// The request profiles of the catalogue's model families. Each is its own object, so a model is
// known to belong to its family, but all take the default's values until a family needs others.
const ModelFamilyProfile& qwen25OllamaProfile();
const ModelFamilyProfile& qwen25LmStudioProfile();
const ModelFamilyProfile& mistralProfile();
const ModelFamilyProfile& gemma3nProfile();
const ModelFamilyProfile& gemma4Profile();
const ModelFamilyProfile& qwen3Profile();
const ModelFamilyProfile& museGlimmerProfile();

// The built-in table of recommended local models, in table order; it never changes.
const QList<RecommendedModel>& recommendedModelCatalogue();
// The rows of one runtime ("ollama", "lmstudio"), in table order; exact, case-sensitive.
QList<RecommendedModel> recommendedModelsFor(const QString& runtimeId);
// The first row of that runtime and model id, both compared exactly.
std::optional<RecommendedModel> findRecommendedModel(const QString& runtimeId, const QString& modelId);
// Only an entry whose tool use is proven qualifies for tool-driven work.
bool isProvenModel(const std::optional<RecommendedModel>& entry);

// The two lookups the provider layer and the settings form are given.
RecommendedModelLookup catalogueLookup();
RecommendedModelsLookup catalogueListLookup();

} // namespace corvane::runtimes
