/*
 * Checks which provider and model pairs may analyse a codebase, and how the context window learned
 * for a model turns into the number of bytes a run may read. Each case runs the check on settings
 * built here and gets either a refusal text or a ready project. The file system is an empty one,
 * so the folder path need not exist.
 */
#include "analysis/engine/project/analysis_model_check.h"

#include "analysis/engine/folder/empty_file_system.h"
#include "analysis/engine/setup/analysis_models.h"
#include "runtimes/model_catalogue.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;

AiSettings settingsFor(QString providerId, QString model) {
  AiSettings settings;
  settings.loaded = true;
  settings.providerId = std::move(providerId);
  settings.model = std::move(model);
  return settings;
}

// Leaving out the limit stands for a model whose window has not been learned yet.
AnalysisModelCheck check(const AiSettings& settings, std::optional<ContextLimit> limit = std::nullopt) {
  return checkAnalysisModel(std::make_shared<EmptyFileSystem>(), limit, AnalysisLens::features, "/home/me/shop", settings);
}

// A model the check can't name is called "This model", a known one goes by its display name. The
// provider counts as well: qwen3.8:27b is accepted under ollama in the next test but refused under
// openai.
TEST(AnalysisModelCheckTest, ModelsThatMayNotAnalyseAreRefusedByName) {
  const QString needs = " is not supported for analysis yet. Codebase analysis needs Qwen 3.8 (27B) on Ollama or LM Studio.";
  struct Case {
    const char* provider;
    const char* model;
    QString refusal;
  };
  const std::vector<Case> cases{
      {"ollama", "my-model", "This model" + needs},
      {"openai", "qwen3.8:27b", "This model" + needs},  // the pair's model under another provider
      {"ollama", "qwen2.5:7b", "Qwen 2.5 (7B)" + needs},
      {"lmstudio", "meta/muse-glimmer", "Muse Glimmer (28B)" + needs},
  };
  for (const Case& c : cases) {
    const AnalysisModelCheck result = check(settingsFor(c.provider, c.model));
    EXPECT_FALSE(result.ready()) << c.model;
    EXPECT_EQ(result.refusal, c.refusal) << c.model;
  }
}

// The room is the window less 8,192 and 7,440 tokens, and the budget is three bytes for each token
// of room. A ceiling of 40,000 leaves 24,368 tokens, so 73,104 bytes. With both a ceiling and an
// affordable size the smaller one counts: 16,384 leaves 752. A window of 200,000 would give
// 553,104 bytes but is capped at 262,144.
TEST(AnalysisModelCheckTest, TheLearnedWindowDecidesTheReadBudget) {
  const QString tooSmall = "The context window this model gets on this computer is too small to analyse a codebase.";
  // The agent's output reserve of the Qwen 3 family is 8,192 tokens; the request's fixed parts 7,440.
  struct Case {
    std::optional<ContextLimit> limit;
    std::optional<std::int64_t> budget;  // none: refused
  };
  // The last two rows mark the lower bound: a room of 8,192 tokens is just enough, one token less
  // is refused. Without a ceiling or an affordable size the budget falls back to 49,152 bytes.
  const std::vector<Case> cases{
      {ContextLimit{.ceiling = 32'768, .affordable = 16'384}, std::nullopt},  // room 752 tokens
      {ContextLimit{.ceiling = 40'000}, 73'104},
      {ContextLimit{.affordable = 200'000}, 262'144},
      {std::nullopt, 49'152},
      {ContextLimit{.proven = 8'192}, 49'152},  // nothing learned about the window itself
      {ContextLimit{.ceiling = 8'192 + 7'440}, std::nullopt},          // room 0
      {ContextLimit{.ceiling = 8'192 + 7'440 + 8'192}, 24'576},        // room 8,192 tokens
      {ContextLimit{.ceiling = 8'192 + 7'440 + 8'191}, std::nullopt},  // room 8,191 tokens
  };
  for (const Case& c : cases) {
    const AnalysisModelCheck result = check(settingsFor("ollama", "qwen3.8:27b"), c.limit);
    const QString label = c.limit ? c.limit->toString() : "no limit";
    if (!c.budget) {
      EXPECT_EQ(result.refusal, tooSmall) << label.toStdString();
      EXPECT_FALSE(result.ready()) << label.toStdString();
      // The budget is read through the project of a ready result, so a refused case ends here.
      continue;
    }
    // Stops the test before the project is dereferenced if the check refused.
    ASSERT_TRUE(result.ready()) << label.toStdString();
    EXPECT_EQ(result.project->readBudgetBytes(), *c.budget) << label.toStdString();
  }
}

// LM Studio has its own id for the model that ollama calls qwen3.8:27b, and both are accepted. The
// project is set up but not prepared, so it has no survey yet.
TEST(AnalysisModelCheckTest, AReadySetUpCarriesTheModelsProfileAndBudgets) {
  const AnalysisModelCheck result = check(settingsFor("lmstudio", "qwen/qwen3.8-27b"));
  ASSERT_TRUE(result.ready());
  EXPECT_EQ(result.refusal, std::nullopt);
  const AnalysisProject& project = *result.project;
  EXPECT_EQ(project.lens(), AnalysisLens::features);
  EXPECT_EQ(project.modelProfile(), &runtimes::qwen3Profile());
  EXPECT_EQ(project.runBudget(), 1200s);
  EXPECT_EQ(project.childrenPerNode(), 12);
  EXPECT_EQ(project.finishingTools(), (QSet<QString>{"map_add_nodes", "map_declare_leaf"}));
  EXPECT_EQ(project.folder(), "/home/me/shop");
  EXPECT_TRUE(project.hasFolder());
  EXPECT_EQ(project.name(), "shop");
  EXPECT_EQ(project.limits().listingPageEntries, 200);
  EXPECT_TRUE(project.isSupportedModel(runtimes::findRecommendedModel("lmstudio", "qwen/qwen3.8-27b")));
  EXPECT_FALSE(project.isSupportedModel(runtimes::findRecommendedModel("ollama", "qwen2.5:7b")));
  EXPECT_EQ(project.survey(), nullptr);
  EXPECT_FALSE(project.treeView());

  // The defaults belong to no model and no chosen folder. Their path is "/", but hasFolder is
  // false and prepare refuses with "folder" rather than walking the whole disk.
  const std::shared_ptr<AnalysisProject> defaults = AnalysisProject::defaults();
  EXPECT_EQ(defaults->lens(), AnalysisLens::architecture);
  EXPECT_EQ(defaults->modelProfile(), nullptr);
  EXPECT_EQ(defaults->readBudgetBytes(), 49'152);
  EXPECT_EQ(defaults->runBudget(), 600s);
  EXPECT_EQ(defaults->folder(), "/");
  EXPECT_FALSE(defaults->hasFolder());
  EXPECT_EQ(test::awaitTask(defaults->prepare(nullptr)).refusal, "folder");
}

} // namespace
} // namespace corvane
