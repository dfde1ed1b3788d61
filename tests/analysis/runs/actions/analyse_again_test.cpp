#include "analysis/runs/actions/current_analysis_again.h"
#include "analysis/runs/actions/current_analysis_lens.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/actions/lens_map_document.h"
#include "analysis/runs/journal/run_events.h"
#include "app/log/log_fields.h"
#include "carry_on_fixture.h"
#include "realign_moves.h"
#include "support/captured_log.h"

#include <QFileInfo>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

const QString kCouldNotStart = QStringLiteral("The analysis could not be started. Try again.");

// Runs of map "c" as the journal holds them, analysed again or under another lens through the
// actions; every new session answered by the shop's script.
// Public, so that tables of cases can reach it.
class AnalyseAgainTest : public CarryOnFixture {
 public:
  using CarryOnFixture::db;
  using CarryOnFixture::fixture;
  using CarryOnFixture::store;

  // A run of the shop on `sheet` with a child node and an event, so each journal table holds a
  // row of it, in `state`.
  void seedRun(const QString& id, qint64 startedMs, AnalysisRunState state = AnalysisRunState::finished,
               const QString& sheet = QStringLiteral("sc"), const QString& lens = QStringLiteral("architecture")) {
    storeShopRun(id, startedMs, [&](AnalysisRun& run, AnalysisRunNode&) {
      run.sheetId = sheet;
      run.perspective = lens;
      run.modelId = seededModel;
      run.language = QStringLiteral("German");
    });
    AnalysisRunNode child;
    child.key = "layer.x";
    child.parentKey = "root";
    child.kind = "layer";
    child.title = "X";
    child.level = 1;
    journal.insertRunNodes(id, {child}, 1);
    journal.appendEvents(id, {resumedEvent()});
    if (state == AnalysisRunState::reverted) {
      journal.endRun(id, AnalysisRunState::finished, true, std::nullopt);
      journal.recordReverted(id);
    } else if (state != AnalysisRunState::running) {
      journal.endRun(id, state, state == AnalysisRunState::finished, std::nullopt);
    }
  }

  QList<qint64> rowsOf(const QString& runId) {
    return {count("analysis_runs", "id = ?", {runId}), count("analysis_run_nodes", "run_id = ?", {runId}),
            count("analysis_run_events", "run_id = ?", {runId})};
  }

  ActionOutcome again(bool everything = false, std::optional<QString> sheet = QStringLiteral("sc")) {
    return awaitTask(actions.analyseAgain("c", nullptr, everything, std::move(sheet)));
  }
  ActionOutcome anotherLens(AnalysisLens lens, std::optional<AnalysisLimits> limits = std::nullopt) {
    return awaitTask(actions.analyseAnotherLens("c", lens, nullptr, std::nullopt, limits));
  }
  // The outcome's run as the journal holds it once its session ended.
  AnalysisRun finishedRun(const ActionOutcome& outcome) {
    const std::shared_ptr<AnalysisRunEngine> engine = startedEngine(outcome);
    return engine ? journal.runById(engine->runId()).value_or(AnalysisRun{}) : AnalysisRun{};
  }

  std::shared_ptr<AnalysisProject> preparedProject(AnalysisLens lens) {
    auto project = std::make_shared<AnalysisProject>(fixture.root(), localFileSystem(), true, 49'152, 600s, lens);
    EXPECT_TRUE(awaitTask(project->prepare(nullptr)).ready());
    return project;
  }

  // The rows a refused or failed start must leave as they were, the model free and nothing held.
  struct Left {
    QList<qint64> counts;
    QList<sql::SqlRow> sheets;
    bool operator==(const Left&) const = default;
  };
  Left left() {
    return {{count("sheets"), count("nodes"), count("analysis_runs"), count("analysis_run_nodes"), count("analysis_run_events")},
            rows("SELECT id, display_order FROM sheets ORDER BY id")};
  }
  // The model is free, and the engine held is the one held before (none unless a run started).
  void expectFree(const HeldAnalysisEngine* held = nullptr) {
    EXPECT_EQ(jobs.current().kind, AiActivityKind::none) << "the model is free";
    EXPECT_EQ(current.engine(), held);
  }

  QString seededModel = aiSettings.model;
};

// ---- analyse again ----

TEST_F(AnalyseAgainTest, AnalysingAgainPrunesTheSheetAndBuildsOnItsEarlierRuns) {
  // Newest first r6 … r1; the fourth newest still runs.
  for (int i = 1; i <= 6; ++i)
    seedRun(QStringLiteral("r%1").arg(i), 1'000 * i, i == 3 ? AnalysisRunState::running : AnalysisRunState::finished);
  seedRun("elsewhere", 1, AnalysisRunState::finished, "other-sheet");
  capturedLog();

  const ActionOutcome outcome = again();
  const AnalysisRun run = finishedRun(outcome);
  EXPECT_EQ(std::get<StartedAnalysis>(outcome).title, store.getMapRow("c")->title);
  for (const QString gone : {"r1", "r2"}) EXPECT_EQ(rowsOf(gone), QList<qint64>({0, 0, 0})) << gone.toStdString();
  for (const QString kept : {"r3", "r4", "r5", "r6", "elsewhere"}) EXPECT_EQ(rowsOf(kept), QList<qint64>({1, 2, 1})) << kept.toStdString();
  ASSERT_EQ(built().size(), 1);
  EXPECT_EQ(built().first().earlierRunIds, QStringList({"r6", "r5", "r4", "r3"}));
  EXPECT_TRUE(built().first().reanalysis);
  EXPECT_FALSE(built().first().everything);
  EXPECT_EQ(built().first().rootNodeId, "R");
  EXPECT_EQ(built().first().limits.maxLevel, 2) << "the run's own depth";
  EXPECT_EQ(built().first().limits.readBudgetBytes, 4'194'304) << "the sandbox's allowance for the whole run";
  EXPECT_EQ(run.sheetId, "sc");
  EXPECT_EQ(run.language, "German");
  EXPECT_EQ(run.modelId, aiSettings.model);
  EXPECT_EQ(run.rootPath, QFileInfo(fixture.root()).canonicalFilePath());
  EXPECT_EQ(jobs.current().kind, AiActivityKind::none) << "the session gave the model back";
  EXPECT_TRUE(capturedLog().contains(Log::renderText(
      "[analysis] run begun again", {EnumLogField("lens", "architecture"), EnumLogField("model", aiSettings.model),
                                     FlagLogField("everything", false), CountLogField("earlierRuns", 4), CountLogField("pruned", 2)})));
}

// The cases of analysing a sheet again, each from its own journal.
TEST_F(AnalyseAgainTest, WhatAnAnalysisAgainBuildsOnOrRefuses) {
  struct Case {
    const char* name;
    std::function<void(AnalyseAgainTest&)> seed;
    bool everything;
    QString sheet;
    QString refusal;  // empty when it starts
    QStringList earlierRuns;
  };
  const Case cases[] = {
      {"a reverted earlier run is not built on",
       [](AnalyseAgainTest& t) {
         t.seedRun("finished", 1'000);
         t.seedRun("reverted", 2'000, AnalysisRunState::reverted);
       },
       false, "sc", "", {"finished"}},
      {"everything asks again over the same runs",
       [](AnalyseAgainTest& t) { t.seedRun("finished", 1'000); }, true, "sc", "", {"finished"}},
      {"a sheet without runs has nothing to run again, though another sheet has",
       [](AnalyseAgainTest& t) { t.seedRun("finished", 1'000); }, false, "other-sheet", action_text::noAnalysis, {}},
      {"a run of no known lens",
       [](AnalyseAgainTest& t) { t.seedRun("odd", 1'000, AnalysisRunState::finished, "sc", "astrology"); }, false, "sc",
       action_text::noAnalysis, {}},
      {"a run made with a model the settings no longer use",
       [](AnalyseAgainTest& t) {
         t.seededModel = "qwen/qwen3.8-27b";
         t.seedRun("other-model", 1'000);
       },
       false, "sc", "", {"other-model"}},
      {"the sheet the analysis built is gone",
       [](AnalyseAgainTest& t) {
         t.seedRun("finished", 1'000);
         t.store.removeNode("R", true);
       },
       false, "sc", again_text::sheetGone, {}},
      {"the project folder became a file",
       [](AnalyseAgainTest& t) {
         t.seedRun("moved", 1'000);
         t.db().execute("UPDATE analysis_runs SET root_path = ? WHERE id = 'moved'", {t.fixture.path("README.md")});
       },
       false, "sc", follow_up_text::againFolderMoved, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalyseAgainTest& self = *this;
    db().execute("DELETE FROM analysis_run_events");
    db().execute("DELETE FROM analysis_run_nodes");
    db().execute("DELETE FROM analysis_runs");
    seededModel = aiSettings.model;
    c.seed(self);
    const qsizetype builtBefore = built().size();
    const HeldAnalysisEngine* heldBefore = current.engine();
    const ActionOutcome outcome = again(c.everything, c.sheet);
    EXPECT_EQ(refusalText(outcome), c.refusal.isEmpty() ? QStringLiteral("<started>") : c.refusal);
    if (c.refusal.isEmpty()) {
      finishedRun(outcome);
      ASSERT_EQ(built().size(), builtBefore + 1);
      EXPECT_EQ(built().last().earlierRunIds, c.earlierRuns);
      EXPECT_EQ(built().last().everything, c.everything);
    } else {
      EXPECT_EQ(built().size(), builtBefore);
    }
    expectFree(refusalOf(outcome) ? heldBefore : current.engine());
    EXPECT_FALSE(actions.actionStopTokens().token("c")) << "the slot is empty again";
  }
}

TEST_F(AnalyseAgainTest, CarryingOnARunOfAnotherModelIsRefusedWhileAnalysingItAgainGoes) {
  seededModel = "qwen/qwen3.8-27b";
  seedRun("other-model", 1'000, AnalysisRunState::stopped);
  EXPECT_TRUE(refusalText(awaitTask(actions.carryOn("c", QStringLiteral("sc")))).startsWith("This analysis was made with "));
  EXPECT_EQ(finishedRun(again()).state, AnalysisRunState::finished);
}

TEST_F(AnalyseAgainTest, AnAnalysisStillGoingOrABusyModelRefusesAnother) {
  seedRun("finished", 1'000);
  QHash<QString, QList<ResponderTurn>> table = shopRunAnswers();
  table["root"] = {ResponderTurn::held()};
  responder.answerByKey(table);
  const ActionOutcome first = again();
  const auto* started = std::get_if<StartedAnalysis>(&first);
  ASSERT_TRUE(started);
  ASSERT_TRUE(waitUntil([&] { return responder.keysAsked().contains("root"); }));
  EXPECT_EQ(refusalText(again()), action_text::stillGoing);
  EXPECT_EQ(refusalText(anotherLens(AnalysisLens::features)), action_text::stillGoing);
  started->engine->stop();
  awaitTask(started->engine->sharedSession()->wait());
  EXPECT_EQ(built().size(), 1);

  AiJobAcquireResult chat = jobs.acquire(AiActivityKind::chat, "c", "chat");
  ASSERT_TRUE(std::holds_alternative<AiJobGranted>(chat));
  const Left before = left();
  EXPECT_EQ(refusalText(again()), "A chat reply is using the model. Wait for it to finish to analyse the project again.");
  EXPECT_EQ(refusalText(anotherLens(AnalysisLens::features)),
            "A chat reply is using the model. Wait for it to finish to analyse the project under another lens.");
  EXPECT_EQ(left(), before);
}

// Stop pressed while the checks run: nothing to show, nothing started, the slot empty again.
TEST_F(AnalyseAgainTest, AStopDuringTheChecksEndsWithAnEmptyRefusal) {
  seedRun("finished", 1'000);
  for (const bool anotherLensAsked : {false, true}) {
    const std::shared_ptr<CancelToken> stop = CancelToken::create();
    stop->cancel(QStringLiteral("stopped"));
    const ActionOutcome outcome = anotherLensAsked ? awaitTask(actions.analyseAnotherLens("c", AnalysisLens::features, stop))
                                                   : awaitTask(actions.analyseAgain("c", stop));
    EXPECT_EQ(refusalText(outcome), QString());
    EXPECT_TRUE(built().isEmpty());
    EXPECT_FALSE(actions.actionStopTokens().token("c"));
    expectFree();
  }
}

TEST_F(AnalyseAgainTest, AFailedStartAgainGivesTheModelBackAndKeepsTheJournal) {
  for (int i = 1; i <= 5; ++i) seedRun(QStringLiteral("r%1").arg(i), 1'000 * i);
  capturedLog();
  failEngineFactory = true;
  EXPECT_EQ(refusalText(again()), kCouldNotStart);
  failEngineFactory = false;
  expectFree();
  EXPECT_EQ(rowsOf("r1"), QList<qint64>({0, 0, 0})) << "runs already pruned stay deleted";

  seedRun("r0", 500);
  db().execute("CREATE TRIGGER refuse BEFORE DELETE ON analysis_runs BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const Left before = left();
  EXPECT_EQ(refusalText(again()), kCouldNotStart);
  EXPECT_EQ(left(), before) << "a prune that fails deletes nothing";
  expectFree();
  EXPECT_EQ(capturedLog().count("[analysis] the run could not be begun again"), 2);
}

// ---- another lens ----

// A run writes into a sheet an open editor may show: in the boxes its canvas draws (here a spaced
// font and the map's AI badges), not in those of the default measurer.
TEST_F(AnalyseAgainTest, TheRunLaysItsNodesOutAsTheSheetsCanvasMeasuresThem) {
  seedRun("run-0", 1'000);
  QFont spaced;
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  sheetMeasurer = NodeMeasurer(spaced);
  ASSERT_EQ(finishedRun(again()).state, AnalysisRunState::finished);
  ASSERT_FALSE(sheetsLaidOut.isEmpty());
  EXPECT_EQ(sheetsLaidOut.filter("sc").size(), sheetsLaidOut.size()) << sheetsLaidOut.join(' ').toStdString();
  const QList<MapNode> nodes = store.loadMapDocument("c").nodesOnSheet("sc");
  const QSet<QString> badged = store.nodesWithAiContributions("c");
  EXPECT_EQ(movedByRealign(store, nodes, "R", "R", NodeMeasurer(spaced, badged)), QStringList());
  EXPECT_FALSE(movedByRealign(store, nodes, "R", "R", NodeMeasurer(QFont(), badged)).isEmpty())
      << "the default font gives other boxes";
}

TEST_F(AnalyseAgainTest, AnotherLensAddsTheLastSheetAndItsRootAndRunsIntoIt) {
  seedRun("architecture", 1'000);
  createLensSheet(store, MapSheet{"s1", "c", "Second", "root-s1", 1});
  createLensSheet(store, MapSheet{"s2", "c", "Third", "root-s2", 2});
  capturedLog();

  const ActionOutcome outcome = anotherLens(AnalysisLens::datamodel);
  const AnalysisRun run = finishedRun(outcome);
  ASSERT_FALSE(run.id.isEmpty());
  const MapDocument map = store.loadMapDocument("c");
  ASSERT_EQ(map.sheets.size(), 4);
  const MapSheet& sheet = map.sheets.last();
  EXPECT_EQ(sheet.title, "Data model");
  EXPECT_EQ(sheet.displayOrder, 3);
  EXPECT_EQ(run.sheetId, sheet.id);
  EXPECT_EQ(run.perspective, "datamodel");
  EXPECT_EQ(run.language, "German") << "the newest run's language";
  EXPECT_EQ(run.maxLevel, 2) << "the standard depth";
  EXPECT_EQ(run.limits.value("readBudgetBytes"), 4'194'304);
  const QList<MapNode> nodes = map.nodesOnSheet(sheet.id);
  const auto root = std::find_if(nodes.cbegin(), nodes.cend(), [&](const MapNode& node) { return node.id == sheet.rootNodeId; });
  ASSERT_NE(root, nodes.cend());
  EXPECT_EQ(root->text, fixture.root().section('/', -1));
  EXPECT_EQ(root->attributeValue("cvx.analysisKey"), "root");
  EXPECT_EQ(root->attributeValue("cvx.analysisRunId"), run.id);
  EXPECT_EQ(count("sheets", "id = ? AND rev_counter IS NOT NULL", {sheet.id}), 1) << "a stamped write";
  EXPECT_EQ(built().last().earlierRunIds, QStringList());
  EXPECT_FALSE(built().last().reanalysis);
  EXPECT_TRUE(capturedLog().contains(
      Log::renderText("[analysis] another lens begun", {EnumLogField("lens", "datamodel"), CountLogField("sheets", 4)})));

  // The lens is taken now; once the user deleted its sheet it may be analysed again.
  EXPECT_EQ(refusalText(anotherLens(AnalysisLens::datamodel)), lensTakenNote(AnalysisLens::datamodel));
  EXPECT_EQ(lensTakenNote(AnalysisLens::datamodel), "This map already has a sheet for Data model. Analyse that one again instead.");
  store.removeNode(sheet.rootNodeId, true);
  db().execute("DELETE FROM sheets WHERE id = ?", {sheet.id});
  EXPECT_EQ(finishedRun(anotherLens(AnalysisLens::datamodel)).perspective, "datamodel");
}

TEST_F(AnalyseAgainTest, AFailedLensStartLeavesNoSheetOrRoot) {
  seedRun("architecture", 1'000);
  const std::shared_ptr<AnalysisRunEngine> earlier = startedEngine(again());
  ASSERT_TRUE(earlier);
  capturedLog();
  const Left before = left();
  const qsizetype asked = responder.keysAsked().size();
  struct Case {
    const char* name;
    bool failFactory;
    const char* refusingTable;
  };
  const Case cases[] = {{"the engine cannot be built", true, nullptr},
                        {"the sheet row is refused", false, "sheets"},
                        {"the root row is refused", false, "nodes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failEngineFactory = c.failFactory;
    if (c.refusingTable)
      db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(c.refusingTable));
    EXPECT_EQ(refusalText(anotherLens(AnalysisLens::features)), kCouldNotStart);
    failEngineFactory = false;
    if (c.refusingTable) db().execute("DROP TRIGGER refuse");
    EXPECT_EQ(left(), before);
    expectFree(earlier.get());
  }
  EXPECT_EQ(capturedLog().count("[analysis] another lens could not be begun"), 3);

  // A step after the new engine was held fails: the sheet and its root go again.
  const QMetaObject::Connection failing = QObject::connect(&current, &CurrentAnalysis::engineTaken, [] {
    throw std::runtime_error("the held engine could not be told");
  });
  EXPECT_EQ(refusalText(anotherLens(AnalysisLens::features)), kCouldNotStart);
  QObject::disconnect(failing);
  Left after = left();
  EXPECT_EQ(after.counts, before.counts);
  EXPECT_EQ(after.sheets, before.sheets);
  expectFree();
  EXPECT_EQ(responder.keysAsked().size(), asked) << "no session of the lens asked the model";
}

TEST_F(AnalyseAgainTest, AMapThatIsGoneHasNothingToAnalyse) {
  seedRun("architecture", 1'000);
  EXPECT_EQ(refusalText(awaitTask(analyseAgainCurrentAnalysis(actions, preparedProject(AnalysisLens::architecture), false, std::nullopt,
                                                              limitsOf(2), "gone", aiSettings, "sc"))),
            again_text::mapGone);
  expectFree();
  EXPECT_EQ(refusalText(awaitTask(analyseAnotherLensCurrentAnalysis(actions, preparedProject(AnalysisLens::features), std::nullopt,
                                                                    limitsOf(2), "gone", aiSettings))),
            lens_text::mapGone);
  expectFree();
  store.deleteMap("c");
  EXPECT_EQ(refusalText(again()), action_text::noAnalysis);
  EXPECT_EQ(refusalText(anotherLens(AnalysisLens::features)), action_text::noAnalysis);
}

} // namespace
} // namespace corvane::test
