#include "analysis/runs/actions/follow_up_check.h"

#include "ai/providers/limits/model_limit_key.h"
#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/manual/manual_answers.h"
#include "analysis/engine/setup/analysis_model_row.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "counting_file_system.h"
#include "kind_failing_file_system.h"
#include "runtimes/ollama_driver.h"
#include "shop_run_fixture.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/wait_until.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using testing::ResponderTurn;

// The shop as a real run analysed it, then checked for a run that builds on it: the real
// sandbox, folder survey and runtime model list (on the loopback server); only the model scripted.
class FollowUpCheckTest : public ShopRunFixture {
 protected:
  FollowUpCheckTest() {
    responder.answerByKey(shopRunAnswers());
    const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
    awaitTask(engine->start());
    folder = journal.runById("run-1")->rootPath;
    runModel = journal.runById("run-1")->modelId;
  }

  AnalysisActionServices services() {
    AnalysisActionServices services;
    services.database = &store;
    services.histories = &histories;
    services.current = &current;
    services.runSummaries = &summaries;
    services.aiSettings = [this] { return aiSettings; };
    services.runtimeDrivers = &drivers;
    // Learned for this provider, endpoint and model only.
    services.learnedLimit = [this](const QString& key) { return key == modelLimitKey(aiSettings) ? learned : std::nullopt; };
    services.client = [this] { return responder.client(); };
    services.fileSystem = fileSystem;
    return services;
  }
  AnalysisActions& actions() {
    if (!actions_) actions_ = std::make_unique<AnalysisActions>(services());
    return *actions_;
  }

  FollowUpCheck check(std::optional<QString> model, const QString& path, std::shared_ptr<CancelToken> stop = CancelToken::create(),
                      const QString& moved = follow_up_text::carryOnFolderMoved, const QString& fallback = follow_up_text::carryOnFallback) {
    return awaitTask(checkFollowUpRun(actions(), std::move(stop), moved, AnalysisLens::architecture, fallback, path, std::move(model)));
  }
  static QString refusalOf(const FollowUpCheck& checked) {
    const ActionRefused* refused = std::get_if<ActionRefused>(&checked);
    EXPECT_TRUE(refused) << "the check passed";
    return refused ? refused->message : QStringLiteral("<ready>");
  }

  CurrentAnalysis current;
  RunSummaryProvider summaries{store, current};
  AiSettings aiSettings = responder.settings().copyWith({.loaded = true});
  runtimes::LocalRuntimeDrivers drivers{[] { return std::make_unique<runtimes::OllamaDriver>(); }, [] { return nullptr; }};
  std::optional<ContextLimit> learned;
  std::shared_ptr<const ProjectFileSystem> fileSystem = localFileSystem();
  QString folder;
  QString runModel;

  std::unique_ptr<AnalysisActions> actions_;
};

quint16 closedPort() {
  QTcpServer closed;
  EXPECT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  return port;
}

TEST_F(FollowUpCheckTest, AReadyRunGetsItsPreparedProjectAndTheAnalysisModelsSettings) {
  const qsizetype asked = responder.keysAsked().size();
  for (const std::optional<QString>& model : {std::optional<QString>(runModel), std::optional<QString>()}) {
    SCOPED_TRACE(model.value_or("no run model").toStdString());
    FollowUpCheck checked = check(model, folder);
    ASSERT_TRUE(std::holds_alternative<FollowUpReady>(checked)) << refusalOf(checked).toStdString();
    const FollowUpReady& ready = std::get<FollowUpReady>(checked);
    EXPECT_EQ(ready.settings.model, "qwen3.8:27b");
    EXPECT_EQ(ready.settings.providerId, "ollama");
    ASSERT_TRUE(ready.project);
    EXPECT_TRUE(ready.project->survey()) << "the project was walked";
    EXPECT_EQ(ready.project->lens(), AnalysisLens::architecture);
    EXPECT_EQ(ready.project->folder(), folder);
  }
  EXPECT_EQ(responder.keysAsked().size(), asked) << "a check never asks the model";
}

TEST_F(FollowUpCheckTest, EveryProblemIsRefusedWithTheSentenceTheUserReads) {
  testing::ProjectFixture empty;
  empty.write("logo.png", "png");
  const QString file = empty.root() + "/logo.png";
  const AiSettings usual = aiSettings;
  const AiSettings lmStudio = usual.copyWith({.baseUrl = "", .model = "qwen/qwen3.8-27b", .providerId = "lmstudio"});
  const AiSettings hosted = usual.copyWith({.baseUrl = "", .model = "gpt-5", .providerId = "openai"});
  const QString mismatch =
      "This analysis was made with Qwen 3.8 (27B) on Ollama. Choose Ollama in Settings to carry it on, or analyse the project again.";
  const QString window = "The context window this model gets on this computer is too small to analyse a codebase.";

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<QString> model;
    QString path;
    QString message;
  };
  const std::vector<Case> cases{
      {"folder become a file", [] {}, runModel, file, follow_up_text::carryOnFolderMoved},
      {"folder gone", [] {}, runModel, folder + "-moved", follow_up_text::carryOnFolderMoved},
      {"folder cannot be looked at", [this] { fileSystem = std::make_shared<KindFailingFileSystem>(); }, runModel, folder,
       follow_up_text::carryOnFolderMoved},
      {"settings loading", [this] { aiSettings.loaded = false; }, runModel, folder, "Still reading the AI settings\u2026"},
      {"hosted provider", [&] { aiSettings = hosted; }, std::nullopt, folder,
       *analysisModelStatus(hosted, std::nullopt, std::nullopt, std::nullopt).detail},
      {"run made on Ollama, settings on LM Studio", [&] { aiSettings = lmStudio; }, runModel, folder, mismatch},
      {"run made on a hosted provider's settings", [&] { aiSettings = hosted; }, runModel, folder, mismatch},
      {"run model no longer supported", [] {}, QString("qwen2.5:7b"), folder,
       "This analysis was made with a model that analysis no longer runs on. Analyse the project again."},
      {"model missing", [this] { responder.listModels({"qwen2.5:7b"}); }, runModel, folder,
       *analysisModelStatus(usual, AnalysisModelPresence::missing, std::nullopt, std::nullopt).detail},
      {"runtime failing", [this] { responder.failModelList(); }, runModel, folder,
       *analysisModelStatus(usual, AnalysisModelPresence::unreachable, std::nullopt, std::nullopt).detail},
      {"runtime on a closed port", [this] { aiSettings.baseUrl = QString("http://127.0.0.1:%1/v1").arg(closedPort()); }, runModel,
       folder, *analysisModelStatus(usual, AnalysisModelPresence::unreachable, std::nullopt, std::nullopt).detail},
      {"learned window too small", [this] { learned = ContextLimit{.ceiling = 8'192}; }, runModel, folder, window},
      {"nothing to read", [] {}, runModel, empty.root(), preparationFailureText("empty")},
  };
  capturedLog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    FollowUpCheck checked = check(c.model, c.path);
    EXPECT_EQ(refusalOf(checked), c.message);
    aiSettings = usual;
    learned.reset();
    fileSystem = localFileSystem();
    actions_.reset();
    responder.listModels({usual.model});
  }
  EXPECT_TRUE(capturedLog().contains("[analysis] the folder of a run could not be looked at"));
  // The other action's wording.
  FollowUpCheck again = check(std::nullopt, file, CancelToken::create(), follow_up_text::againFolderMoved, follow_up_text::againFallback);
  EXPECT_EQ(refusalOf(again), "The project folder is not where it was, so it cannot be analysed again. The map stays as it is.");
  EXPECT_TRUE(std::holds_alternative<FollowUpReady>(check(runModel, folder))) << "every case put back";
}

TEST_F(FollowUpCheckTest, AStopWhileThePreparationWalksGivesTheFallbackWhichTheExclusiveRunnerShowsAsNothing) {
  auto counting = std::make_shared<testing::CountingFileSystem>(localFileSystem());
  fileSystem = counting;
  counting->holdReads();
  const auto stop = CancelToken::create();
  QCoro::Task<FollowUpCheck> checking = checkFollowUpRun(actions(), stop, follow_up_text::carryOnFolderMoved, AnalysisLens::architecture,
                                                         follow_up_text::carryOnFallback, folder, runModel);
  ASSERT_TRUE(waitUntil([&] { return counting->reads() > 0; }));
  stop->cancel("stopped");
  counting->releaseReads();
  EXPECT_EQ(refusalOf(awaitTask(std::move(checking))), follow_up_text::carryOnFallback);

  // The same stop through the exclusive runner, as the status area's Stop does it.
  counting->holdReads();
  AnalysisActions* service = &actions();
  QCoro::Task<ActionOutcome> running =
      actions().runExclusive("c", nullptr, [service, this](std::shared_ptr<CancelToken> token) -> QCoro::Task<ActionOutcome> {
        return [](AnalysisActions* service, std::shared_ptr<CancelToken> token, QString folder, QString model) -> QCoro::Task<ActionOutcome> {
          QCoro::Task<FollowUpCheck> checking = checkFollowUpRun(*service, token, follow_up_text::carryOnFolderMoved,
                                                                 AnalysisLens::architecture, follow_up_text::carryOnFallback, folder, model);
          FollowUpCheck checked = co_await checking;
          if (const ActionRefused* refused = std::get_if<ActionRefused>(&checked)) co_return *refused;
          co_return ActionRefused{"ready"};
        }(service, std::move(token), folder, runModel);
      });
  ASSERT_TRUE(waitUntil([&] { return counting->reads() > 0; }));
  const std::shared_ptr<CancelToken> slot = actions().actionStopTokens().token("c");
  ASSERT_TRUE(slot);
  slot->cancel("stopped");
  counting->releaseReads();
  const ActionOutcome outcome = awaitTask(std::move(running));
  ASSERT_TRUE(std::holds_alternative<ActionRefused>(outcome));
  EXPECT_EQ(std::get<ActionRefused>(outcome).message, "") << "the user stopped it: nothing to show";
  EXPECT_FALSE(actions().actionStopTokens().token("c"));
}

TEST_F(FollowUpCheckTest, AServiceDisposedDuringTheCheckGivesTheFallback) {
  const auto stop = CancelToken::create();
  responder.listModels({aiSettings.model}, [this] { actions().dispose(); });
  EXPECT_EQ(refusalOf(check(runModel, folder, stop)), follow_up_text::carryOnFallback);
}

TEST_F(FollowUpCheckTest, OnlyTheTwoFolderMovedTextsOfferANewLocation) {
  EXPECT_TRUE(isFolderMovedMessage(follow_up_text::carryOnFolderMoved));
  EXPECT_TRUE(isFolderMovedMessage(follow_up_text::againFolderMoved));
  EXPECT_TRUE(isFolderMovedMessage(manual_text::folderMoved)) << "the extend dialog's is the analyse-again text";
  for (const QString& other : {follow_up_text::carryOnFallback, follow_up_text::againFallback, QString(),
                               follow_up_text::carryOnFolderMoved + " ", preparationFailureText("folder")})
    EXPECT_FALSE(isFolderMovedMessage(other)) << other.toStdString();
}

} // namespace
} // namespace corvane::test
