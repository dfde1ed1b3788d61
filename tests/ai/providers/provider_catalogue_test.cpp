/*
 * Checks the provider presets and the profiles that shape a request. A provider id leads to a
 * preset, a wire dialect and the conditions for being configured; a runtime and model looked up in
 * the recommended models lead to a profile and time budgets, with a shared default where the
 * lookup has no entry. Profiles then give the token limit and extra request fields for each
 * feature.
 */
#include "ai/providers/model_profile.h"
#include "ai/providers/provider_catalogue.h"
#include "ai/providers/reach/endpoint_reach.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The base URL stays that of the defaults whichever provider is named, so results differ by
// provider id and not by address.
AiSettings settingsFor(const QString& provider, const QString& key = {}, const QString& model = "m") {
  return AiSettings::defaults().copyWith({.apiKey = key, .model = model, .providerId = provider});
}

TEST(ProviderCatalogueTest, DefaultUrlsMatchTheirPresetsAndStayOnThisComputerForLocalRuntimes) {
  EXPECT_EQ(providerPresetForBaseUrl(AiSettings::defaults().baseUrl).id, "ollama");
  for (const auto& preset : providerPresets()) {
    // A preset without a default URL cannot be found again by its address.
    if (preset.defaultBaseUrl.isEmpty()) continue;
    EXPECT_EQ(providerPresetForBaseUrl("  " + preset.defaultBaseUrl.toUpper() + " ").id, preset.id);
    // Matching ignores case and surrounding blanks but not a trailing slash: one added character
    // turns a known preset into "custom".
    EXPECT_EQ(providerPresetForBaseUrl(preset.defaultBaseUrl + "/").id, "custom");
    EXPECT_TRUE(isSafeTransport(preset.defaultBaseUrl)) << preset.id.toStdString();
    if (isLocalRuntime(preset.id)) {
      EXPECT_EQ(classifyEndpoint(preset.defaultBaseUrl), EndpointReach::loopback);
    }
  }
}

// The fallback is the "custom" preset, not an error, and the dialect is chosen separately, so an
// unknown or empty id needs no special handling by callers.
TEST(ProviderCatalogueTest, UnknownProviderIsCustomButSpeaksOpenAiAndIsNeitherHostedNorLocal) {
  EXPECT_EQ(providerPresetById("mystery").id, "custom");
  EXPECT_EQ(providerPresetById("").id, "custom");
  EXPECT_EQ(wireDialectFor(settingsFor("mystery")), WireDialect::openAiChat);
  EXPECT_FALSE(isHostedProvider("mystery"));
  EXPECT_FALSE(isLocalRuntime("mystery"));
  EXPECT_EQ(wireDialectFor(settingsFor("ollama")), WireDialect::ollamaNative);
  EXPECT_EQ(wireDialectFor(settingsFor("anthropic")), WireDialect::anthropicMessages);
  EXPECT_EQ(wireDialectFor(settingsFor("lmstudio")), WireDialect::openAiChat);
}

TEST(ProviderCatalogueTest, ConfiguredNeedsUrlKeyWhereRequiredModelAndConsent) {
  AiSettings openai = settingsFor("openai", "sk-1");
  EXPECT_FALSE(isConfigured(openai));
  // Consent is held per provider id; with URL, key and model in place, it is the one condition
  // that was missing.
  openai.cloudConsent = {"openai"};
  EXPECT_TRUE(isConfigured(openai));
  // Each copy keeps the consent and spoils a single field, so each failure has one cause. A key or
  // URL of blanks counts as empty.
  EXPECT_FALSE(isConfigured(openai.copyWith({.apiKey = " "})));
  EXPECT_FALSE(isConfigured(openai.copyWith({.baseUrl = " "})));
  EXPECT_FALSE(isConfigured(openai.copyWith({.model = ""})));
  EXPECT_TRUE(isConfigured(settingsFor("ollama")));
  EXPECT_TRUE(isConfigured(settingsFor("custom")));
  // A custom provider needs no key by default; this flag turns the requirement on while the key is
  // still empty.
  EXPECT_FALSE(isConfigured(settingsFor("custom").copyWith({.customRequiresKey = true})));
}

TEST(ModelProfileTest, DefaultProfileAsksLongAnswersWithNativeToolsAndNoExtras) {
  const auto& profile = modelProfileFor({}, settingsFor("anthropic"));
  // Addresses are compared: an empty lookup must give the shared default itself, not an equal
  // copy.
  EXPECT_EQ(&profile, &defaultModelProfile());
  EXPECT_EQ(profile.toolProtocol(), AgentProtocol::toolCalls);
  for (auto feature : {AiFeature::nodeExtend, AiFeature::mapExtend, AiFeature::research, AiFeature::agent})
    EXPECT_EQ(profile.outputTokens(feature), 8192);
  EXPECT_EQ(profile.outputTokens(AiFeature::chat), 2048);
  EXPECT_EQ(profile.outputTokens(AiFeature::searchTerms), 2048);
  EXPECT_EQ(profile.extras(AiFeature::research), nlohmann::ordered_json::object());
  EXPECT_EQ(replyTimeLimit({}, settingsFor("ollama")), std::chrono::seconds(300));
}

// The variants differ by feature. agentOnly allows 8192 tokens for the agent and 2048 for
// extending a node. mediumEffort asks for medium effort when extending a map but "none" for the
// agent. effortOff sends "none" for search terms and no extras at all for extending a node.
TEST(ModelProfileTest, VariantsGiveTheirExtrasPerPurpose) {
  using P = ModelFamilyProfile;
  const P thinking(AgentProtocol::toolCalls, P::OutputTokens::agentOnly, P::Extras::adaptiveThinking);
  const P medium(AgentProtocol::textProtocol, P::OutputTokens::agentOnly, P::Extras::mediumEffort);
  const P off(AgentProtocol::textProtocol, P::OutputTokens::agentOnly, P::Extras::effortOff);
  // Comparing the dumped text also fixes the order of the fields, which comparing plain JSON
  // objects would not.
  EXPECT_EQ(thinking.extras(AiFeature::agent).dump(), R"({"thinking":{"type":"adaptive","display":"summarized"}})");
  EXPECT_EQ(thinking.extras(AiFeature::chat).dump(), "{}");
  EXPECT_EQ(medium.extras(AiFeature::mapExtend).dump(), R"({"reasoning_effort":"medium"})");
  EXPECT_EQ(medium.extras(AiFeature::agent).dump(), R"({"reasoning_effort":"none"})");
  EXPECT_EQ(off.extras(AiFeature::nodeExtend).dump(), "{}");
  EXPECT_EQ(off.extras(AiFeature::searchTerms).dump(), R"({"reasoning_effort":"none"})");
  EXPECT_EQ(off.outputTokens(AiFeature::nodeExtend), 2048);
  EXPECT_EQ(off.outputTokens(AiFeature::agent), 8192);
}

TEST(ModelProfileTest, CatalogueEntryGivesProfileAndBudgets) {
  // The catalogue entry holds only a pointer to the profile, so the profile must outlive each
  // lookup; being static, it is also usable in the lambda without a capture.
  static const ModelFamilyProfile medium(AgentProtocol::textProtocol, ModelFamilyProfile::OutputTokens::agentOnly,
                                         ModelFamilyProfile::Extras::mediumEffort);
  const RecommendedModelLookup lookup = [](const QString& runtime, const QString& model) -> std::optional<RecommendedModel> {
    if (runtime != "ollama" || model != "m") return std::nullopt;
    RecommendedModel entry;
    entry.profile = &medium;
    entry.replyBudget = std::chrono::seconds(480);
    entry.loadBudget = std::chrono::seconds(240);
    return entry;
  };
  EXPECT_EQ(&modelProfileFor(lookup, settingsFor("ollama")), &medium);
  // The limit is the sum of both budgets: 480 s for the reply and 240 s for loading make 720 s.
  EXPECT_EQ(replyTimeLimit(lookup, settingsFor("ollama")), std::chrono::seconds(720));
  // The same model name under another runtime finds no entry and falls back to the default.
  EXPECT_EQ(&modelProfileFor(lookup, settingsFor("lmstudio")), &defaultModelProfile());
}

} // namespace
} // namespace corvane
