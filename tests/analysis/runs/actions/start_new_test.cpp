#include "analysis/engine/run/run_request.h"
#include "analysis/runs/actions/current_analysis_start.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "app/log/log_fields.h"
#include "carry_on_fixture.h"
#include "support/captured_log.h"

#include <QFileInfo>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

const QString kCouldNotStart = QStringLiteral("The analysis could not be started. Try again.");

// A first analysis of the folder "shop-api" (a README and one source file), the model answering
// the digest and making the root a leaf.
class StartNewTest : public CarryOnFixture {
 protected:
  StartNewTest() {
    fixture.write("shop-api/README.md", "# Shop API\n");
    fixture.write("shop-api/src/orders.ts", "export const orders = [];\n");
    responder.answerByKey({{"digest", {ResponderTurn::call("code_read_file", {{"path", "README.md"}}), ResponderTurn::text("An API.")}},
                           {"root", {leaf()}}});
    baseline = {count("maps"), count("sheets"), count("nodes"), count("analysis_runs")};
  }

  std::shared_ptr<AnalysisProject> preparedProject(AnalysisLens lens = AnalysisLens::datamodel) {
    auto project = std::make_shared<AnalysisProject>(fixture.path("shop-api"), localFileSystem(), true, 49'152, 600s, lens);
    EXPECT_TRUE(awaitTask(project->prepare(nullptr)).ready());
    return project;
  }

  ActionOutcome startNew(std::shared_ptr<AnalysisProject> project, std::optional<QString> language = std::nullopt,
                         AnalysisLimits limits = limitsOf(2)) {
    return startNewCurrentAnalysis(starting, std::move(project), std::move(language), limits, aiSettings);
  }

  // The fixture's services with ids the test can name (id-0, id-1, … in the order they are
  // taken) and a fixed clock.
  AnalysisActionServices namedServices() {
    AnalysisActionServices named = services();
    named.newId = [this] { return QStringLiteral("id-%1").arg(nextId_++); };
    named.now = [] { return kStart; };
    return named;
  }

  // The run row a started analysis wrote once its session began.
  AnalysisRun runOf(const ActionOutcome& outcome) {
    const std::shared_ptr<AnalysisRunEngine> engine = startedEngine(outcome);
    if (!engine) return {};
    const std::optional<AnalysisRun> run = journal.runById(engine->runId());
    EXPECT_TRUE(run);
    return run.value_or(AnalysisRun{});
  }

  // What a refused start must not leave: a map, sheet, node or run beyond the baseline, a held
  // model, or another engine held than `held`.
  void expectNothingLeft(const HeldAnalysisEngine* held = nullptr) {
    EXPECT_EQ((QList<qint64>{count("maps"), count("sheets"), count("nodes"), count("analysis_runs")}), baseline);
    EXPECT_EQ(jobs.current().kind, AiActivityKind::none) << "the model is free";
    EXPECT_EQ(current.engine(), held);
  }

  static inline const QDateTime kStart = QDateTime::fromString("2027-01-01T08:00:00.000Z", Qt::ISODateWithMs);
  int nextId_ = 0;
  QList<qint64> baseline;
  AnalysisActions starting{namedServices()};
};

TEST_F(StartNewTest, AFirstAnalysisWritesItsMapAndRunsWithTheSettingsModel) {
  capturedLog();
  // The map takes id-0, then the run id-1, the sheet id-2 and the root id-3.
  const ActionOutcome outcome = startNew(preparedProject(), QStringLiteral("German"), limitsOf(6));
  const auto* started = std::get_if<StartedAnalysis>(&outcome);
  ASSERT_TRUE(started) << refusalText(outcome).toStdString();
  EXPECT_EQ(started->title, "shop-api \u2014 Data model");
  EXPECT_EQ(current.engine(), started->engine.get());
  const QString folder = QFileInfo(fixture.path("shop-api")).canonicalFilePath();
  EXPECT_EQ(starting.projectFolderOfMap().folder("id-0"), folder);

  // The map as written, before the run touches its root.
  const MapDocument map = store.loadMapDocument("id-0");
  EXPECT_EQ(map.title, "shop-api \u2014 Data model");
  EXPECT_EQ(map.createdAt, kStart);
  EXPECT_EQ(map.displayOptions.edgeColorConfiguration.size(), 12);
  EXPECT_EQ(map.displayOptions.edgeColorConfiguration.first(), "#D32F2F");
  ASSERT_EQ(map.sheets.size(), 1);
  EXPECT_EQ(map.sheets.first().title, "Data model");
  EXPECT_EQ(map.sheets.first().id, "id-2");
  ASSERT_EQ(map.nodes.size(), 1);
  EXPECT_EQ(map.nodes.first().id, "id-3");
  EXPECT_EQ(map.nodes.first().text, "shop-api");
  const NodeAttributeList expected{{"cvx.analysisKey", "root"}, {"cvx.analysisRunId", "id-1"},
                                   {"cvx.analysisRunAt", "2027-01-01T08:00:00.000Z"}};
  EXPECT_EQ(map.nodes.first().attributes.mid(0, 3), expected);

  const AnalysisRun run = runOf(outcome);
  EXPECT_EQ(run.id, "id-1");
  EXPECT_EQ(run.sheetId, "id-2");
  EXPECT_EQ(run.perspective, "datamodel");
  EXPECT_EQ(run.modelId, "qwen3.8:27b") << "the settings' model id, not the catalogue's name";
  EXPECT_EQ(run.rootPath, folder);
  EXPECT_EQ(run.maxLevel, 3) << "six levels asked, the lens has four";
  EXPECT_EQ(run.language, "German");
  EXPECT_EQ(run.limits.value("readBudgetBytes"), 4'194'304) << "the sandbox's allowance for the whole run";
  EXPECT_EQ(run.state, AnalysisRunState::finished);
  EXPECT_EQ(jobs.current().kind, AiActivityKind::none) << "the session gave the model back";
  EXPECT_TRUE(capturedLog().contains(Log::renderText(
      "[analysis] run begun", {PathLogField("folder"), EnumLogField("lens", "datamodel"), EnumLogField("model", "qwen3.8:27b")})));
}

TEST_F(StartNewTest, OnlyALanguageThatNeedsALineIsRecorded) {
  const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
      {QStringLiteral("English"), std::nullopt}, {QStringLiteral("english"), std::nullopt},
      {std::nullopt, std::nullopt},              {QStringLiteral("German"), QStringLiteral("German")}};
  for (const auto& [given, recorded] : cases) {
    const AnalysisRun run = runOf(startNew(preparedProject(), given));
    EXPECT_EQ(run.language, recorded) << given.value_or("none").toStdString();
  }
}

TEST_F(StartNewTest, ALargeProjectReadsTheLargerAllowance) {
  for (int i = 0; i <= 2'000; ++i) fixture.write(QStringLiteral("shop-api/src/gen/f%1.ts").arg(i), "export {};\n");
  EXPECT_EQ(runOf(startNew(preparedProject())).limits.value("readBudgetBytes"), 16'777'216);
  AnalysisLimits own = limitsOf(2);
  own.readBudgetBytes = 100'000;
  EXPECT_EQ(runOf(startNew(preparedProject(), std::nullopt, own)).limits.value("readBudgetBytes"), 100'000);
}

TEST_F(StartNewTest, ABusyModelOrAnUnreadFolderRefusesWritingNothing) {
  {
    AiJobAcquireResult chat = jobs.acquire(AiActivityKind::chat, "c", "chat");
    ASSERT_TRUE(std::holds_alternative<AiJobGranted>(chat));
    EXPECT_EQ(refusalText(startNew(preparedProject())),
              "A chat reply is using the model. Wait for it to finish to analyse a project.");
    EXPECT_EQ(jobs.current().kind, AiActivityKind::chat) << "the chat keeps the model";
  }
  expectNothingLeft();
  auto unprepared = std::make_shared<AnalysisProject>(fixture.path("shop-api"), localFileSystem(), true, 49'152, 600s);
  EXPECT_EQ(refusalText(startNew(unprepared)), "The project folder cannot be read. Check that it still exists.");
  expectNothingLeft();
  EXPECT_EQ(responder.requestCount(), 0);
}

// Each step that can fail once the model is taken: the model is given back, the engine held
// before stays held, no map is left, and the user reads one sentence.
TEST_F(StartNewTest, AStartThatFailsPartWayLeavesNothingBehind) {
  const std::shared_ptr<AnalysisRunEngine> earlier = startedEngine(startNew(preparedProject()));
  ASSERT_TRUE(earlier);
  baseline = {count("maps"), count("sheets"), count("nodes"), count("analysis_runs")};
  struct Case {
    const char* name;
    bool failFactory;
    const char* refusingTable;  // a trigger refuses inserts into it
  };
  const Case cases[] = {{"the engine cannot be built", true, nullptr},
                        {"the map row is refused", false, "maps"},
                        {"the sheet row is refused", false, "sheets"}};
  capturedLog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failEngineFactory = c.failFactory;
    if (c.refusingTable)
      db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(c.refusingTable));
    EXPECT_EQ(refusalText(startNew(preparedProject())), kCouldNotStart);
    failEngineFactory = false;
    if (c.refusingTable) db().execute("DROP TRIGGER refuse");
    expectNothingLeft(earlier.get());
    EXPECT_FALSE(starting.projectFolderOfMap().folder(QStringLiteral("id-%1").arg(nextId_ - 4)));
  }
  EXPECT_EQ(capturedLog().count("[analysis] the run could not be started"), 3);

  // A step after the new engine was held fails: the map goes again, and the engine with it.
  const QMetaObject::Connection failing = QObject::connect(&starting.projectFolderOfMap(), &ProjectFolderOfMap::changed, [] {
    throw std::runtime_error("the folder state could not be told");
  });
  EXPECT_EQ(refusalText(startNew(preparedProject())), kCouldNotStart);
  QObject::disconnect(failing);
  expectNothingLeft();
}

} // namespace
} // namespace corvane::test
