/*
 * Holds the table of recommended models and answers questions about it by runtime and model id.
 * The table is built on the first question and kept until the program ends. The lookups hand out
 * copies of its rows, but each copy still points to a family profile defined here as a constant,
 * so those profiles must stay objects of static lifetime.
 */
#include "runtimes/model_catalogue.h"

namespace corvane::runtimes {

namespace {

using std::chrono::seconds;

// The families below are separate copies of this value: equal now, but each with its own address.
// To change one family, give its constant its own initializer; a change here alters all of them.
constexpr ModelFamilyProfile kDefaultVariants(AgentProtocol::toolCalls, ModelFamilyProfile::OutputTokens::longAnswers,
                                              ModelFamilyProfile::Extras::none);
constexpr ModelFamilyProfile kQwen25Ollama = kDefaultVariants;
constexpr ModelFamilyProfile kQwen25LmStudio = kDefaultVariants;
constexpr ModelFamilyProfile kMistral = kDefaultVariants;
constexpr ModelFamilyProfile kGemma3n = kDefaultVariants;
constexpr ModelFamilyProfile kGemma4 = kDefaultVariants;
constexpr ModelFamilyProfile kQwen3 = kDefaultVariants;
constexpr ModelFamilyProfile kMuseGlimmer = kDefaultVariants;

// Stores the address of `profile`, not a copy. A temporary would bind to the parameter too and
// leave the row with a dangling pointer, so pass only the constants above. Budgets are given in
// seconds: 480 and 240 mean eight minutes for a reply and four for loading.
RecommendedModel row(ToolCallingSupport standing, const char* modelId, const char* displayName, const char* runtime,
                     const ModelFamilyProfile& profile, qint64 sizeBytes, int replySeconds, int loadSeconds) {
  RecommendedModel entry;
  entry.standing = standing;
  entry.modelId = QString::fromUtf8(modelId);
  entry.displayName = QString::fromUtf8(displayName);
  entry.runtime = QString::fromUtf8(runtime);
  entry.profile = &profile;
  entry.sizeBytes = sizeBytes;
  entry.replyBudget = seconds(replySeconds);
  entry.loadBudget = seconds(loadSeconds);
  entry.outputTokens = 8192;
  return entry;
}

// The order of the rows is the order in which `recommendedModelsFor` lists them. Keep each pair of
// runtime and model id unique, because `findRecommendedModel` stops at the first match and would
// never reach a second one.
QList<RecommendedModel> buildCatalogue() {
  using enum ToolCallingSupport;
  // The LM Studio rows after the tenth take their size, budgets and family from the same model's
  // Ollama row; only tested models are marked proven, whatever their Ollama twin is.
  return {
      row(proven, "qwen2.5:7b", "Qwen 2.5 (7B)", "ollama", kQwen25Ollama, 4683087332, 480, 240),
      row(proven, "qwen2.5:32b", "Qwen 2.5 (32B)", "ollama", kQwen25Ollama, 19851349669, 1200, 600),
      row(none, "mistral:7b", "Mistral (7B)", "ollama", kMistral, 4372824384, 480, 240),
      row(none, "gemma3n:e4b", "Gemma 3n (e4B)", "ollama", kGemma3n, 7547589116, 480, 240),
      row(none, "gemma4:e4b", "Gemma 4 (e4B)", "ollama", kGemma4, 9608350718, 480, 240),
      row(unproven, "qwen3.6:35b-a3b", "Qwen 3.6 (35B-A3B)", "ollama", kQwen3, 23938333577, 1200, 600),
      row(proven, "qwen3.8:27b", "Qwen 3.8 (27B)", "ollama", kQwen3, 17741872154, 1200, 600),
      row(proven, "muse-glimmer:latest", "Muse Glimmer (28B)", "ollama", kMuseGlimmer, 18157010252, 1200, 600),
      row(proven, "qwen/qwen2.5-7b", "Qwen 2.5 (7B)", "lmstudio", kQwen25LmStudio, 4683251727, 480, 240),
      row(proven, "qwen/qwen2.5-32b", "Qwen 2.5 (32B)", "lmstudio", kQwen25LmStudio, 19851514053, 1200, 600),
      row(none, "mistralai/mistral-7b-instruct-v0.3", "Mistral (7B)", "lmstudio", kMistral, 4372824384, 480, 240),
      row(none, "google/gemma-3n-e4b", "Gemma 3n (e4B)", "lmstudio", kGemma3n, 7547589116, 480, 240),
      row(none, "google/gemma-4-e4b", "Gemma 4 (e4B)", "lmstudio", kGemma4, 9608350718, 480, 240),
      row(unproven, "qwen/qwen3.6-35b-a3b", "Qwen 3.6 (35B-A3B)", "lmstudio", kQwen3, 23938333577, 1200, 600),
      row(proven, "qwen/qwen3.8-27b", "Qwen 3.8 (27B)", "lmstudio", kQwen3, 17741872154, 1200, 600),
      row(unproven, "meta/muse-glimmer", "Muse Glimmer (28B)", "lmstudio", kMuseGlimmer, 18157010252, 1200, 600),
      // Built on Qwen 3.8, whose size, budgets and family it shares; its tool use is untested.
      row(none, "prism-ml/bonsai-27b", "Bonsai (27B)", "lmstudio", kQwen3, 17741872154, 1200, 600),
  };
}

} // namespace

// These accessors return the very objects the rows point to, so a row's family can be tested by
// address, as in `entry.profile == &qwen3Profile()`.
const ModelFamilyProfile& qwen25OllamaProfile() { return kQwen25Ollama; }
const ModelFamilyProfile& qwen25LmStudioProfile() { return kQwen25LmStudio; }
const ModelFamilyProfile& mistralProfile() { return kMistral; }
const ModelFamilyProfile& gemma3nProfile() { return kGemma3n; }
const ModelFamilyProfile& gemma4Profile() { return kGemma4; }
const ModelFamilyProfile& qwen3Profile() { return kQwen3; }
const ModelFamilyProfile& museGlimmerProfile() { return kMuseGlimmer; }

const QList<RecommendedModel>& recommendedModelCatalogue() {
  // A local static is initialized once, even when several threads make the first call together.
  static const QList<RecommendedModel> catalogue = buildCatalogue();
  return catalogue;
}

// An unknown runtime id gives an empty list. The comparison is exact, so "Ollama" does not find
// the "ollama" rows.
QList<RecommendedModel> recommendedModelsFor(const QString& runtimeId) {
  QList<RecommendedModel> rows;
  for (const RecommendedModel& entry : recommendedModelCatalogue())
    if (entry.runtime == runtimeId) rows.append(entry);
  return rows;
}

// Both ids must match, as one model goes by different names: "qwen2.5:7b" is found under "ollama",
// while under "lmstudio" it gives nothing, the id there being "qwen/qwen2.5-7b".
std::optional<RecommendedModel> findRecommendedModel(const QString& runtimeId, const QString& modelId) {
  for (const RecommendedModel& entry : recommendedModelCatalogue())
    if (entry.runtime == runtimeId && entry.modelId == modelId) return entry;
  return std::nullopt;
}

// A model outside the catalogue is treated like one marked `unproven` or `none`: the answer is
// false.
bool isProvenModel(const std::optional<RecommendedModel>& entry) {
  return entry && entry->standing == ToolCallingSupport::proven;
}

// The function returned here captures nothing, so it can be kept and called for as long as its
// holder likes.
RecommendedModelLookup catalogueLookup() {
  return [](const QString& runtime, const QString& model) { return findRecommendedModel(runtime, model); };
}

RecommendedModelsLookup catalogueListLookup() {
  return [](const QString& runtime) { return recommendedModelsFor(runtime); };
}

} // namespace corvane::runtimes
