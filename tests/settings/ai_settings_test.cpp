#include "settings/ai_settings.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AiSettingsTest, DefaultsPointAtOllamaOnThisComputer) {
  const AiSettings settings = AiSettings::defaults();
  EXPECT_EQ(settings.baseUrl, "http://127.0.0.1:11434/v1");
  EXPECT_EQ(settings.model, "qwen2.5:7b");
  EXPECT_EQ(settings.providerId, "ollama");
  EXPECT_EQ(settings.embeddingModel, "local-hash-384");
  EXPECT_TRUE(settings.useMapContext);
  EXPECT_FALSE(settings.loaded);
  EXPECT_FALSE(settings.customRequiresKey);
  EXPECT_FALSE(settings.redactBeforeCloud);
  EXPECT_EQ(settings.cloudPromptLimit, 32768);
  EXPECT_TRUE(settings.apiKey.isEmpty());
  EXPECT_TRUE(settings.cloudConsent.isEmpty());
}

TEST(AiSettingsTest, CopyReplacesOnlyTheGivenFieldsAndCarriesTheRest) {
  AiSettings original = AiSettings::defaults();
  original.workspaceId = "ws-1";
  original.useMapContext = false;
  original.embeddingModel = "all-minilm-l6-v2";
  original.cloudConsent = {"openai"};
  original.redactBeforeCloud = true;
  original.cloudPromptLimit = 1000;

  const AiSettings copy = original.copyWith({.apiKey = "k", .model = "gpt", .loaded = true, .providerId = "openai",
                                             .baseUrls = QMap<QString, QString>{{"openai", "https://x/v1"}}});
  EXPECT_EQ(copy.apiKey, "k");
  EXPECT_EQ(copy.model, "gpt");
  EXPECT_TRUE(copy.loaded);
  EXPECT_EQ(copy.providerId, "openai");
  EXPECT_EQ(copy.baseUrls.value("openai"), "https://x/v1");
  EXPECT_EQ(copy.baseUrl, original.baseUrl);
  EXPECT_EQ(copy.modelsByProvider, original.modelsByProvider);
  EXPECT_EQ(copy.workspaceId, "ws-1");
  EXPECT_FALSE(copy.useMapContext);
  EXPECT_EQ(copy.embeddingModel, "all-minilm-l6-v2");
  EXPECT_EQ(copy.cloudConsent, QSet<QString>{"openai"});
  EXPECT_TRUE(copy.redactBeforeCloud);
  EXPECT_EQ(copy.cloudPromptLimit, 1000);
  EXPECT_EQ(original.copyWith({}), original);
}

TEST(AiSettingsTest, ModelLabelNamesAMissingModelUnknown) {
  AiSettings settings = AiSettings::defaults();
  EXPECT_EQ(settings.modelLabel(), "qwen2.5:7b");
  settings.model = "  ";
  EXPECT_EQ(settings.modelLabel(), "unknown");
}

TEST(AiSettingsTest, TextFormNeverShowsTheKeyOrWorkspace) {
  AiSettings settings = AiSettings::defaults().copyWith({.apiKey = "sk-distinctive-4711"});
  settings.workspaceId = "wrkspc-0815";
  const QString text = settings.toString();
  EXPECT_FALSE(text.contains("distinctive")) << text.toStdString();
  EXPECT_FALSE(text.contains("0815")) << text.toStdString();
  EXPECT_TRUE(text.contains("apiKey: <set>")) << text.toStdString();
  EXPECT_TRUE(AiSettings::defaults().toString().contains("apiKey: <none>"));
}

} // namespace
} // namespace corvane
