/*
 * Chooses request settings by model family and by the feature that asks. The lookup functions are
 * optional callbacks, and the helpers here give them one meaning when they are empty: no entry,
 * the default profile and the fixed time limit. Profiles are returned by reference and never
 * copied.
 */
#include "ai/providers/model_profile.h"

namespace corvane {

// Chat and search terms get 2048 and the agent 8192 whatever the family; the family's setting
// decides only for the other features. Research, for example, gets 8192 with longAnswers and 2048
// with agentOnly.
int ModelFamilyProfile::outputTokens(AiFeature feature) const {
  if (feature == AiFeature::chat || feature == AiFeature::searchTerms) return 2048;
  if (feature == AiFeature::agent) return 8192;
  return output_ == OutputTokens::longAnswers ? 8192 : 2048;
}

nlohmann::ordered_json ModelFamilyProfile::extras(AiFeature feature) const {
  const bool light = feature == AiFeature::chat || feature == AiFeature::searchTerms;
  switch (extras_) {
    case Extras::none: return nlohmann::ordered_json::object();
    case Extras::adaptiveThinking:
      if (light) return nlohmann::ordered_json::object();
      return {{"thinking", {{"type", "adaptive"}, {"display", "summarized"}}}};
    case Extras::mediumEffort:
      // The effort is switched off by an explicit "none" here, since an empty object would send no
      // setting at all. With mediumEffort, research sends "medium" while chat and agent send
      // "none".
      if (light || feature == AiFeature::agent) return {{"reasoning_effort", "none"}};
      return {{"reasoning_effort", "medium"}};
    case Extras::effortOff:
      if (light || feature == AiFeature::agent) return {{"reasoning_effort", "none"}};
      return nlohmann::ordered_json::object();
  }
  return nlohmann::ordered_json::object();
}

const ModelFamilyProfile& defaultModelProfile() {
  // Static storage keeps the address valid for the whole run, which matters because
  // RecommendedModel points to this object by default.
  static constexpr ModelFamilyProfile profile(AgentProtocol::toolCalls, ModelFamilyProfile::OutputTokens::longAnswers,
                                              ModelFamilyProfile::Extras::none, PaperBlockFormat::list);
  return profile;
}

QString enumName(ToolCallingSupport support) {
  switch (support) {
    case ToolCallingSupport::proven: return QStringLiteral("proven");
    case ToolCallingSupport::unproven: return QStringLiteral("unproven");
    case ToolCallingSupport::none: return QStringLiteral("none");
  }
  return {};
}

std::optional<RecommendedModel> findRecommendedModel(const RecommendedModelLookup& lookup, const AiSettings& settings) {
  if (!lookup) return std::nullopt;
  return lookup(settings.providerId, settings.model);
}

QList<RecommendedModel> recommendedModelsFor(const RecommendedModelsLookup& lookup, const QString& runtime) {
  if (!lookup) return {};
  return lookup(runtime);
}

const ModelFamilyProfile& modelProfileFor(const RecommendedModelLookup& lookup, const AiSettings& settings) {
  const auto entry = findRecommendedModel(lookup, settings);
  // The reference is to the object the entry points at, not to the local copy of the entry, so a
  // catalogue profile must outlive every use of the result.
  return entry && entry->profile ? *entry->profile : defaultModelProfile();
}

std::chrono::milliseconds replyTimeLimit(const RecommendedModelLookup& lookup, const AiSettings& settings) {
  // Budgets of 120 s for the reply and 60 s for loading give 180,000 ms. The fallback serves only
  // models without an entry.
  if (const auto entry = findRecommendedModel(lookup, settings)) return entry->replyBudget + entry->loadBudget;
  return std::chrono::seconds(300);
}

} // namespace corvane
