#include "settings/ai/base_url_parts.h"
#include "settings/ai/local_model_choice.h"

#include "catalogue_entry.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::catalogueEntry;

QStringList ids(const QList<RecommendedModel>& entries) {
  QStringList result;
  for (const RecommendedModel& e : entries) result << e.modelId;
  return result;
}

TEST(BaseUrlPartsTest, SplitsWhatTheHostAndPortFieldsCanShow) {
  struct Case {
    const char* text;
    BaseUrlParts parts;
  };
  const QString https = QStringLiteral("https://api.example.com/v1");
  const Case cases[] = {
      {"gpu-box.lan:8080/v1", {QStringLiteral("gpu-box.lan"), 8080, std::nullopt}},
      {"gpu-box.lan:0/v1", {}},
      {"gpu-box.lan:65536", {}},
      {"[::1]:11434", {QStringLiteral("::1"), 11434, std::nullopt}},
      {"fe80::1", {QStringLiteral("fe80::1"), std::nullopt, std::nullopt}},
      {"fe80::zz", {}},
      {"[::1", {}},
      {"[::1]x", {}},
      {"http://192.168.1.20:11434/v1", {QStringLiteral("192.168.1.20"), 11434, std::nullopt}},
      {"http://[::1]:1234/", {QStringLiteral("::1"), 1234, std::nullopt}},
      {"https://api.example.com/v1", {QString(), std::nullopt, https}},
      {"gpu-box.lan/api", {QString(), std::nullopt, QStringLiteral("gpu-box.lan/api")}},
      {"http://gpu-box.lan/api", {QString(), std::nullopt, QStringLiteral("http://gpu-box.lan/api")}},
      {"  ", {}},
      {"bad host!:80", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseBaseUrl(QString::fromLatin1(c.text)), c.parts) << c.text;
}

TEST(LocalModelChoiceTest, SortsTheCatalogueByEvidenceThenSizeThenCatalogueOrder) {
  const QList<RecommendedModel> catalogue = {
      catalogueEntry("proven-small", ToolCallingSupport::proven, 100), catalogueEntry("none-big", ToolCallingSupport::none, 900),
      catalogueEntry("unproven", ToolCallingSupport::unproven, 500),   catalogueEntry("proven-big", ToolCallingSupport::proven, 800),
      catalogueEntry("none-unknown", ToolCallingSupport::none, 0),     catalogueEntry("none-unknown-2", ToolCallingSupport::none, -1),
  };
  EXPECT_EQ(ids(sortRecommendedModels(catalogue)),
            (QStringList{"none-big", "none-unknown", "none-unknown-2", "unproven", "proven-big", "proven-small"}));
}

TEST(LocalModelChoiceTest, ModelForAProviderPrefersItsLastModelTheCatalogueKnows) {
  QHash<QString, QList<RecommendedModel>> known = {
      {QStringLiteral("ollama"), {catalogueEntry("qwen2.5:7b", ToolCallingSupport::proven, 1), catalogueEntry("llama3.2", ToolCallingSupport::none, 1)}}};
  const RecommendedModelsLookup catalogue = [&](const QString& runtime) { return known.value(runtime); };
  AiSettings settings = AiSettings::defaults();
  settings.modelsByProvider = {{QStringLiteral("ollama"), QStringLiteral("llama3.2")}, {QStringLiteral("lmstudio"), QStringLiteral("own")}};
  EXPECT_EQ(modelForProvider(settings, QStringLiteral("ollama"), catalogue), QStringLiteral("llama3.2"));
  settings.modelsByProvider[QStringLiteral("ollama")] = QStringLiteral("gone");
  EXPECT_EQ(modelForProvider(settings, QStringLiteral("ollama"), catalogue), QStringLiteral("qwen2.5:7b"));
  EXPECT_EQ(modelForProvider(settings, QStringLiteral("lmstudio"), catalogue), QStringLiteral("own")) << "no catalogue entries";
  EXPECT_EQ(modelForProvider(AiSettings::defaults(), QStringLiteral("lmstudio"), {}), QStringLiteral("qwen2.5:7b"));
}

TEST(LocalModelChoiceTest, OnlyThisMachineTakesLmStudioDownloads) {
  struct Case {
    const char* provider;
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"ollama", "http://192.168.1.20:11434/v1", true},
      {"lmstudio", "http://127.0.0.1:1234/v1", true},
      {"lmstudio", "http://localhost:1234/v1", true},
      {"lmstudio", "http://[::1]:1234/v1", true},
      {"lmstudio", "http://[fd00::1]:1234/v1", false},
      {"lmstudio", "http://localhost.example.com:1234/v1", false},
      {"lmstudio", "http://192.168.1.20:1234/v1", false},
      {"openai", "https://api.openai.com/v1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(downloadsAllowedHere(QString::fromLatin1(c.provider), QString::fromLatin1(c.url)), c.allowed) << c.provider << " " << c.url;

  EXPECT_TRUE(shouldProvisionModel(true, false, false, true, QStringLiteral("ollama")));
  EXPECT_FALSE(shouldProvisionModel(false, false, false, true, QStringLiteral("lmstudio")));
  EXPECT_FALSE(shouldProvisionModel(true, true, false, true, QStringLiteral("ollama"))) << "its download runs";
  EXPECT_FALSE(shouldProvisionModel(true, false, true, true, QStringLiteral("ollama"))) << "present";
  EXPECT_FALSE(shouldProvisionModel(true, false, false, false, QStringLiteral("ollama"))) << "outside the catalogue";
  EXPECT_FALSE(shouldProvisionModel(true, false, false, true, QStringLiteral("custom")));
}

} // namespace
} // namespace corvane
