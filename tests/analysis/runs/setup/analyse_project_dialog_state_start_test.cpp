#include "ai/providers/limits/context_limit_store.h"
#include "ai/providers/limits/model_limit_key.h"
#include "analysis/engine/run/pace_store.h"
#include "analysis/engine/setup/analysis_models.h"
#include "analysis/runs/setup/analyse_project_dialog_state.h"
#include "carry_on_fixture.h"
#include "counting_file_system.h"
#include "settings/ai_settings_source.h"

#include <QFileInfo>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// The dialog's state over the real store, analysis actions, settings file and held engine, the
// shop's project in git as the folder, the model and the runtime's model list scripted on the
// loopback server; only the openers over the dialog are stand-ins.
class AnalyseProjectDialogStartTest : public CarryOnFixture {
 protected:
  // Ends the work before the members go, since the callbacks and coroutines point into this
  // fixture. Held reads are released first, as a start stuck on one could not finish; then the
  // state is left, and the start and the engine's session are waited for.
  ~AnalyseProjectDialogStartTest() override {
    files->releaseReads();
    if (state) state->leave();
    waitUntil([this] { return !state || !state->fields().starting; }, 10s);
    // The cast gives null both when there is no engine and when the current one is of another
    // type, so only a real run engine's session is awaited.
    if (auto* engine = dynamic_cast<AnalysisRunEngine*>(current.engine()); engine && engine->sharedSession())
      awaitTask(engine->sharedSession()->wait());
    settleFor(100ms);
  }

  AnalysisActionServices countedServices() {
    AnalysisActionServices counted = services();
    counted.fileSystem = files;
    return counted;
  }

  // `presentAnywhere` and `recordStarts` are read here, so they must be set before open.
  // `consentAnswer` is read when the question is asked and may change later.
  AnalyseProjectDialogServices dialogServices() {
    AnalyseProjectDialogServices built;
    built.database = &store;
    built.actions = &dialogActions;
    built.aiSettings = &source;
    built.jobs = &jobs;
    built.contextLimits = &limits;
    built.settings = &sealed.tracked;
    built.fileSystem = files;
    built.systemLocaleName = QStringLiteral("en_US");
    built.modelAndPace = ModelAndPaceRefresh::standard(paces, drivers);
    // Replaces the model check alone; the pace still comes from the store.
    if (presentAnywhere)
      built.modelAndPace.checkModel = [](QString, QString, QString) -> QCoro::Task<AnalysisModelPresence> {
        co_return AnalysisModelPresence::present;
      };
    built.confirmCodeLeavesComputer = [this]() -> QCoro::Task<bool> {
      ++consentAsked;
      co_return consentAnswer;
    };
    // Records the folder and server of a new start, then refuses it, so no map or engine comes of
    // it.
    if (recordStarts)
      built.startNew = [this](std::shared_ptr<AnalysisProject> project, QString, AnalysisLimits, AiSettings settings) -> ActionOutcome {
        startedAt << project->folder() + " at " + settings.baseUrl;
        return ActionRefused{QStringLiteral("The model is in use.")};
      };
    // Notes the engine at the moment of opening, because by the time the test looks the run may
    // have moved on.
    built.openMap = [this](QString mapId, QString title) {
      openedMaps << QStringList{mapId, title};
      heldWhenOpened = current.engine() ? current.engine()->mapId() : QString();
      heldRunning = current.engine() && !current.engine()->ended();
    };
    return built;
  }

  // A failed ASSERT leaves only this helper, not the calling test.
  void open() {
    state = std::make_unique<AnalyseProjectDialogState>(dialogServices());
    state->show();
    ASSERT_TRUE(waitUntil([this] { return state->modelPresence().has_value(); }));
  }
  void chooseShop() {
    awaitTask(state->chooseFolder(fixture.root()));
    ASSERT_TRUE(waitUntil([this] { return state->fields().existingMaps.has_value(); }));
  }

  // A finished run of the shop on map "c", so the folder has a map.
  void seedRun() {
    storeShopRun("earlier", 1'000);
    journal.endRun("earlier", AnalysisRunState::finished, true, std::nullopt);
  }

  // Maps, sheets, nodes and runs, in that order, compared as one list to show that nothing was
  // written.
  QList<qint64> rowCounts() { return {count("maps"), count("sheets"), count("nodes"), count("analysis_runs")}; }

  // Must stand before `dialogActions`, whose initialiser calls countedServices and copies this
  // pointer; members are initialised in the order they are declared.
  std::shared_ptr<testing::CountingFileSystem> files = std::make_shared<testing::CountingFileSystem>(localFileSystem());
  AnalysisActions dialogActions{countedServices()};
  AiSettingsSource source{aiSettings};
  PaceStore paces{sealed.tracked};
  ContextLimitStore limits{sealed.tracked};
  bool presentAnywhere = false;
  bool recordStarts = false;
  int consentAsked = 0;
  bool consentAnswer = false;
  QStringList startedAt;
  QList<QStringList> openedMaps;
  QString heldWhenOpened;
  bool heldRunning = false;
  // Declared last so that it is destroyed first, before the stores and services it holds pointers
  // to.
  std::unique_ptr<AnalyseProjectDialogState> state;
};

TEST_F(AnalyseProjectDialogStartTest, AnalyseStartsTheFirstAnalysisAndOpensItsMapWhileTheEngineRuns) {
  open();
  EXPECT_EQ(state->modelPresence(), AnalysisModelPresence::present) << "the runtime's own model list";
  chooseShop();
  EXPECT_TRUE(state->fields().existingMaps->isEmpty());
  state->chooseLens(AnalysisLens::architecture);
  state->chooseDepth(AnalysisDepth::overview);
  ASSERT_TRUE(state->view().analyseEnabled) << state->view().blockingReasons.join(" | ").toStdString();

  awaitTask(state->start(*state->view().usableSettings));
  EXPECT_EQ(consentAsked, 0) << "the runtime is on this computer";
  ASSERT_EQ(openedMaps.size(), 1) << state->view().startProblem.value_or("").toStdString();
  // The map id was noted inside openMap, so this proves the engine was already in place when the
  // map opened, not merely afterwards.
  EXPECT_EQ(heldWhenOpened, openedMaps[0][0]) << "the new map's engine is the current analysis";
  EXPECT_TRUE(heldRunning);
  EXPECT_EQ(openedMaps[0][1], store.getMapRow(openedMaps[0][0])->title);
  EXPECT_FALSE(state->fields().starting);
  EXPECT_FALSE(state->view().startProblem);
  ASSERT_EQ(built().size(), 1);
  EXPECT_EQ(built()[0].limits.maxLevel, 1) << "the overview depth";
}

TEST_F(AnalyseProjectDialogStartTest, CodeGoesToAServerOffThisComputerOnlyOnceTheUserAgreed) {
  struct Case {
    const char* name;
    std::function<void()> act;
    bool answer;
  };
  // These lambdas look at `state` when called, so each case acts on the state opened for it.
  const auto startIt = [this] { awaitTask(state->start(*state->view().usableSettings)); };
  const auto again = [this] { awaitTask(state->runOnExistingMap(*state->view().existingMap, ExistingMapAction::reanalyse)); };
  const auto anotherLens = [this] {
    state->chooseLens(AnalysisLens::features);
    awaitTask(state->runOnExistingMap(*state->view().existingMap, ExistingMapAction::addLens));
  };
  const std::vector<Case> cases{
      {"Analyse, cancelled", startIt, false}, {"Analyse, continued", startIt, true},
      {"Re-analyse, cancelled", again, false}, {"Re-analyse, continued", again, true},
      {"another lens, cancelled", anotherLens, false}, {"another lens, continued", anotherLens, true},
  };
  // Seeded once for the six cases: the re-analyse and lens cases dereference the view's existing
  // map, which needs an earlier run of the folder.
  seedRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog's settings point at a server on the local network, whose model is taken as there.
    source.set(aiSettings.copyWith({.baseUrl = "http://192.168.1.20:11434"}));
    presentAnywhere = true;
    recordStarts = true;
    consentAnswer = c.answer;
    consentAsked = 0;
    open();
    chooseShop();
    // The match is case-sensitive and from the start of the name: "Analyse, cancelled" matches,
    // "Re-analyse, cancelled" does not.
    const bool analyse = std::string(c.name).starts_with("Analyse");
    if (analyse) state->chooseSeparateMap();
    // Reads, engines and starts add up across the cases, so each case compares with its own
    // baseline. It is taken after the folder was chosen, which may itself read files.
    const QList<qint64> rowsBefore = rowCounts();
    const int readsBefore = files->reads();
    const qsizetype builtBefore = built().size();
    const qsizetype startsBefore = startedAt.size();

    c.act();
    // Asked exactly once, whichever way the user answers.
    EXPECT_EQ(consentAsked, 1);
    if (!c.answer) {
      EXPECT_EQ(rowCounts(), rowsBefore) << "no map, sheet, node or run";
      EXPECT_EQ(jobs.current().kind, AiActivityKind::none) << "no job";
      EXPECT_EQ(files->reads(), readsBefore) << "no file read";
      EXPECT_EQ(built().size(), builtBefore) << "no engine built";
      EXPECT_EQ(startedAt.size(), startsBefore);
      EXPECT_FALSE(state->fields().starting);
      EXPECT_FALSE(state->view().startProblem);
      EXPECT_TRUE(openedMaps.isEmpty());
    } else if (analyse) {
      EXPECT_EQ(startedAt.size(), startsBefore + 1) << "prepared and handed to the start";
      EXPECT_GT(files->reads(), readsBefore);
      // The text is the recorded start's refusal, which shows that the outcome of the start
      // reaches the view.
      EXPECT_EQ(state->view().startProblem, "The model is in use.");
    } else {
      ASSERT_EQ(built().size(), builtBefore + 1) << state->view().startProblem.value_or("").toStdString();
      ASSERT_FALSE(openedMaps.isEmpty());
      EXPECT_EQ(openedMaps.last()[0], "c");
      // Awaits the session before the state goes, so its work does not run on into the next case.
      if (auto* engine = dynamic_cast<AnalysisRunEngine*>(current.engine()); engine && engine->sharedSession())
        awaitTask(engine->sharedSession()->wait());
    }
    state->leave();
    state.reset();
    // Cleared so that the next cancelled case can expect an empty list.
    openedMaps.clear();
  }
}

TEST_F(AnalyseProjectDialogStartTest, ALoopbackServerIsNotAskedAbout) {
  seedRun();
  open();
  chooseShop();
  awaitTask(state->runOnExistingMap(*state->view().existingMap, ExistingMapAction::reanalyse));
  // `consentAnswer` is still false here, so a question would have been answered with a refusal.
  EXPECT_EQ(consentAsked, 0);
  ASSERT_EQ(openedMaps.size(), 1) << state->view().startProblem.value_or("").toStdString();
  EXPECT_EQ(openedMaps[0], (QStringList{"c", store.getMapRow("c")->title}));
}

TEST_F(AnalyseProjectDialogStartTest, AWindowTooSmallForTheModelShowsOnItsRowAndBlocksAnalyse) {
  // The limit is filed under the key of the default analysis model, which may differ from the
  // model in the settings.
  const AiSettings analysis = aiSettings.copyWith({.model = *defaultAnalysisModel("ollama")});
  limits.commit({{modelLimitKey(analysis), ContextLimit{.proven = 4096, .ceiling = 4096, .affordable = 4096}}});
  open();
  chooseShop();
  EXPECT_EQ(state->view().modelRow.problem, AnalysisModelProblem::windowTooSmall);
  EXPECT_EQ(state->view().blockingReasons,
            QStringList{"The context window this model gets on this computer is too small to analyse a codebase."});
  EXPECT_FALSE(state->view().analyseEnabled);
}

TEST_F(AnalyseProjectDialogStartTest, TheStoredLastFolderOpensWithoutAClickAndTheSettingsFileIsNotWritten) {
  sealed.store({{"code_analysis_last_folder", fixture.root().toStdString()}});
  QFile file(sealed.dir.filePath("settings.enc"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  // The time is compared as well as the bytes, since rewriting the same content would leave the
  // bytes equal. A new QFileInfo is made for each reading because one object may cache its answer.
  const QDateTime modified = QFileInfo(file).lastModified();

  open();
  // No chooseFolder call comes before this; the scan and the map lookup must follow from the
  // stored folder alone.
  ASSERT_TRUE(waitUntil([this] { return state->fields().scanResult.has_value() && state->fields().existingMaps.has_value(); }));
  EXPECT_EQ(state->folderField().folder(), fixture.root());
  EXPECT_EQ(state->fields().folder, fixture.root());
  EXPECT_TRUE(std::holds_alternative<FolderScanData>(*state->fields().scanResult));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  EXPECT_EQ(QFileInfo(file).lastModified(), modified);
}

} // namespace
} // namespace corvane::test
