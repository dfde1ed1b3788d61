/*
 * Checks the table of recommended models as data and then the lookups built on it. The first tests
 * pin the row order and the values of selected rows; the next ones show that a lookup needs the
 * exact runtime and model id and which rows count as proven. The last test goes through the
 * provider layer, which receives the lookups as arguments and has to arrive at the same profiles
 * and time budgets.
 */
#include "runtimes/model_catalogue.h"

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

TEST(ModelCatalogue, HoldsTheOllamaRowsThenTheLmStudioRowsInTableOrder) {
  QStringList ids;
  for (const RecommendedModel& entry : recommendedModelCatalogue()) ids << entry.runtime + u' ' + entry.modelId;
  // The whole list is compared, so adding, removing or moving a row means changing this test:
  // eight Ollama rows come first, then nine for LM Studio.
  EXPECT_EQ(ids, (QStringList{
                     "ollama qwen2.5:7b", "ollama qwen2.5:32b", "ollama mistral:7b", "ollama gemma3n:e4b", "ollama gemma4:e4b",
                     "ollama qwen3.6:35b-a3b", "ollama qwen3.8:27b", "ollama muse-glimmer:latest", "lmstudio qwen/qwen2.5-7b",
                     "lmstudio qwen/qwen2.5-32b", "lmstudio mistralai/mistral-7b-instruct-v0.3", "lmstudio google/gemma-3n-e4b",
                     "lmstudio google/gemma-4-e4b", "lmstudio qwen/qwen3.6-35b-a3b", "lmstudio qwen/qwen3.8-27b",
                     "lmstudio meta/muse-glimmer", "lmstudio prism-ml/bonsai-27b"}));
  for (const RecommendedModel& entry : recommendedModelCatalogue()) EXPECT_EQ(entry.outputTokens, 8192) << entry.modelId.toStdString();
}

TEST(ModelCatalogue, RowsCarryTheirStatedValues) {
  struct Case {
    const char* runtime;
    const char* model;
    ToolCallingSupport standing;
    const char* name;
    // Compared by address, so a row has to point at the one shared profile object; an equal copy
    // would fail.
    const ModelFamilyProfile* profile;
    qint64 size;
    // Both budgets are in seconds. In these rows the reply budget is twice the load budget: 480
    // and 240, or 1200 and 600.
    int reply;
    int load;
  };
  using enum ToolCallingSupport;
  const QList<Case> cases = {
      {"ollama", "qwen2.5:7b", proven, "Qwen 2.5 (7B)", &qwen25OllamaProfile(), 4683087332, 480, 240},
      {"ollama", "qwen3.6:35b-a3b", unproven, "Qwen 3.6 (35B-A3B)", &qwen3Profile(), 23938333577, 1200, 600},
      {"ollama", "muse-glimmer:latest", proven, "Muse Glimmer (28B)", &museGlimmerProfile(), 18157010252, 1200, 600},
      {"lmstudio", "qwen/qwen2.5-32b", proven, "Qwen 2.5 (32B)", &qwen25LmStudioProfile(), 19851514053, 1200, 600},
      // Rows whose values come from the same model's Ollama row.
      {"lmstudio", "mistralai/mistral-7b-instruct-v0.3", none, "Mistral (7B)", &mistralProfile(), 4372824384, 480, 240},
      {"lmstudio", "google/gemma-3n-e4b", none, "Gemma 3n (e4B)", &gemma3nProfile(), 7547589116, 480, 240},
      {"lmstudio", "google/gemma-4-e4b", none, "Gemma 4 (e4B)", &gemma4Profile(), 9608350718, 480, 240},
      {"lmstudio", "qwen/qwen3.8-27b", proven, "Qwen 3.8 (27B)", &qwen3Profile(), 17741872154, 1200, 600},
      // Proven under Ollama only: here untested.
      {"lmstudio", "meta/muse-glimmer", unproven, "Muse Glimmer (28B)", &museGlimmerProfile(), 18157010252, 1200, 600},
      {"lmstudio", "prism-ml/bonsai-27b", none, "Bonsai (27B)", &qwen3Profile(), 17741872154, 1200, 600},
  };
  for (const Case& c : cases) {
    const auto entry = findRecommendedModel(c.runtime, c.model);
    // Stops the test here, because the lines below dereference the entry.
    ASSERT_TRUE(entry) << c.model;
    EXPECT_EQ(entry->standing, c.standing) << c.model;
    EXPECT_EQ(entry->displayName, c.name) << c.model;
    EXPECT_EQ(entry->profile, c.profile) << c.model;
    EXPECT_EQ(entry->sizeBytes, c.size) << c.model;
    EXPECT_EQ(entry->replyBudget.count(), c.reply) << c.model;
    EXPECT_EQ(entry->loadBudget.count(), c.load) << c.model;
  }
}

// Ids are not translated between runtimes, and upper and lower case matter in both the runtime and
// the model id. A runtime without rows gives an empty list, not an error.
TEST(ModelCatalogue, LookupsAreExactAndPerRuntime) {
  EXPECT_FALSE(findRecommendedModel("ollama", "qwen/qwen2.5-7b"));
  EXPECT_FALSE(findRecommendedModel("ollama", "Qwen2.5:7b"));
  EXPECT_FALSE(findRecommendedModel("Ollama", "qwen2.5:7b"));
  EXPECT_EQ(recommendedModelsFor("ollama").size(), 8);
  EXPECT_EQ(recommendedModelsFor("lmstudio").size(), 9);
  EXPECT_EQ(recommendedModelsFor("lmstudio").first().modelId, "qwen/qwen2.5-7b");
  EXPECT_TRUE(recommendedModelsFor("openai").isEmpty());
}

// Both other standings, unproven and none, fail the check, and so does a lookup that found
// nothing; callers can pass its result on without testing it first.
TEST(ModelCatalogue, OnlyProvenEntriesQualify) {
  EXPECT_TRUE(isProvenModel(findRecommendedModel("ollama", "qwen2.5:7b")));
  EXPECT_FALSE(isProvenModel(findRecommendedModel("ollama", "qwen3.6:35b-a3b")));
  EXPECT_FALSE(isProvenModel(findRecommendedModel("ollama", "mistral:7b")));
  EXPECT_FALSE(isProvenModel(std::nullopt));
}

TEST(ModelCatalogue, TheProviderLayerFindsARowsProfileAndBudgetsThroughTheLookup) {
  AiSettings settings;
  settings.providerId = "ollama";
  settings.model = "qwen2.5:7b";
  EXPECT_EQ(&modelProfileFor(catalogueLookup(), settings), &qwen25OllamaProfile());
  // The limit is the row's reply and load budgets together: 480 + 240 = 720 seconds, so a model
  // that must first be loaded still has its full reply time.
  EXPECT_EQ(replyTimeLimit(catalogueLookup(), settings), std::chrono::seconds(720));
  settings.model = "unknown:1b";
  // A model outside the table falls back to the default profile.
  EXPECT_EQ(&modelProfileFor(catalogueLookup(), settings), &defaultModelProfile());
  EXPECT_EQ(recommendedModelsFor(catalogueListLookup(), "lmstudio").size(), 9);
}

} // namespace
} // namespace corvane::runtimes
