#include "analysis/runs/actions/follow_up_check.h"
#include "app/log/log_fields.h"
#include "analysis/runs/journal/run_events.h"
#include "carry_on_fixture.h"
#include "held_engine_stand_in.h"
#include "support/captured_log.h"

#include <QFileInfo>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

class CarryOnTest : public CarryOnFixture {
 protected:
  // The shop's run of two levels, stopped by the user while the model holds its fourth level-1
  // question: three level-1 answers are in, nine layers are still open.
  void stopAfterThreeLayers() {
    QHash<QString, QList<ResponderTurn>> table = shopRunAnswers();
    table["layer.l4"] = {ResponderTurn::held(), leaf()};
    responder.answerByKey(table);
    const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(2));
    QCoro::Task<RunOutcome> session = engine->start();
    ASSERT_TRUE(waitUntil([&] { return responder.keysAsked().contains("layer.l4"); }));
    engine->stop();
    ASSERT_EQ(awaitTask(std::move(session)).state, AnalysisRunState::cancelled);
    ASSERT_EQ(responder.keysAsked(), QStringList({"digest", "root", "layer.l1", "layer.l2", "layer.l3", "layer.l4"}));
  }

  // A run of map "c" into sheet "sc" as `edit` leaves it, its root on "R" already expanded and its
  // digest taken, so that carrying it on asks nothing.
  AnalysisRun storeRun(const QString& id, const std::function<void(AnalysisRun&)>& edit = {}, qint64 startedMs = 1'800'000'000'000) {
    return storeShopRun(id, startedMs, [&](AnalysisRun& run, AnalysisRunNode& root) {
      run.state = AnalysisRunState::cancelled;
      run.digest = "A small shop.";
      run.limits = runLimitsOf(AnalysisLimits());
      if (edit) edit(run);
      root.status = AnalysisNodeStatus::expanded;
    });
  }
  void forgetRuns() {
    for (const AnalysisRun& run : journal.runsOfMap("c")) journal.deleteRun(run.id);
  }
};

TEST_F(CarryOnTest, AsksOnlyTheOpenNodesLeftAfterRepairingWhatTheInterruptionLeft) {
  stopAfterThreeLayers();
  // The user deletes a pending layer; a crash lost the journal's row of another, whose map node
  // stayed as the analysis wrote it.
  store.removeNodeBranch(idOf("layer.l5"));
  const QString unrecorded = idOf("layer.l6");
  db().execute("DELETE FROM analysis_run_nodes WHERE run_id = 'run-1' AND node_key = 'layer.l6'");
  documents.invalidate("c");
  capturedLog();

  const std::shared_ptr<AnalysisRunEngine> engine = startedEngine(carryOn());
  ASSERT_TRUE(engine);
  EXPECT_EQ(current.engine(), engine.get()) << "the carried-on engine is the current analysis";
  EXPECT_EQ(responder.keysAsked().mid(6),
            QStringList({"layer.l4", "layer.l7", "layer.l8", "layer.l9", "layer.l10", "layer.l11", "layer.l12"}));
  EXPECT_EQ(count("nodes", "id = ?", {unrecorded}), 0) << "the node the journal never knew left the map";
  EXPECT_TRUE(history("c").undoList().isEmpty()) << "the repair is no step of the map's history";
  EXPECT_TRUE(idOf("layer.l6").isEmpty()) << "and was not written again";
  const std::optional<AnalysisRunSnapshot> run = journal.readRun("run-1");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->run.state, AnalysisRunState::finished);
  EXPECT_EQ(run->run.modelId, "qwen3.8:27b") << "the settings' model id, never the catalogue's name of it";
  for (const AnalysisRunNode& node : run->nodes)
    if (node.key == "layer.l5") {
      EXPECT_EQ(node.status, AnalysisNodeStatus::leaf);
      EXPECT_EQ(node.leafReason, "deleted from the map");
    }
  EXPECT_EQ(journal.lastEventOfKinds("run-1", {"resumed"})->kind, "resumed");
  EXPECT_EQ(jobs.current().kind, AiActivityKind::none) << "the session gave the model back";
  EXPECT_EQ(actions.projectFolderOfMap().folder("c"), QFileInfo(fixture.root()).canonicalFilePath());
  const LogFields fields{EnumLogField("lens", "architecture"), EnumLogField("model", aiSettings.model), CountLogField("known", 14),
                         CountLogField("pending", 7),          CountLogField("gone", 1),                CountLogField("unrecorded", 1),
                         CountLogField("removed", 1)};
  EXPECT_TRUE(capturedLog().contains(Log::renderText("[analysis] run carried on", fields)));
}

TEST_F(CarryOnTest, RefusesWhatCannotBeCarriedOnWritingNothing) {
  using State = AnalysisRunState;
  auto ofState = [](State state) { return [state](AnalysisRun& run) { run.state = state; }; };
  struct Case {
    const char* name;
    std::function<void(AnalysisRun&)> run;  // none: no run at all
    std::function<void()> meanwhile;
    QString refusal;
  };
  const QString couldNot = "The analysis could not be carried on. Try again.";
  const Case cases[] = {
      {"no run", {}, {}, couldNot},
      {"finished", ofState(State::finished), {}, "The analysis finished: there is nothing to carry on."},
      {"failed", ofState(State::failed), {}, "The analysis failed and cannot be carried on. Analyse the project again."},
      {"reverted", ofState(State::reverted), {}, "This analysis was reverted."},
      {"going", ofState(State::running),
       [this] {
         auto held = std::make_shared<HeldEngineStandIn>("case", "c", "sc");
         current.take(held);
         held->start();
       },
       "The analysis is still going."},
      {"a lens no more", [](AnalysisRun& run) { run.perspective = "history"; }, {}, couldNot},
      {"sheet gone", [](AnalysisRun& run) { run.sheetId = "deleted"; }, {},
       "The sheet this analysis was building is gone, so there is nothing to carry on."},
      {"the model chatting", ofState(State::stopped),
       [this] { chat = std::move(std::get<AiJobGranted>(jobs.acquire(AiActivityKind::chat, "c", "shop")).lease); },
       "A chat reply is using the model. Wait for it to finish to carry on the analysis."},
      // Last: the map does not come back.
      {"map gone", ofState(State::cancelled), [this] { db().execute("DELETE FROM maps WHERE id = 'c'"); },
       "The map of this analysis is gone, so there is nothing to carry on."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forgetRuns();
    if (c.run) storeRun("case", c.run);
    if (c.meanwhile) c.meanwhile();
    const QList<QList<sql::SqlRow>> before = {rows("SELECT * FROM analysis_runs"), rows("SELECT * FROM analysis_run_nodes"),
                                              rows("SELECT * FROM analysis_run_events"), rows("SELECT * FROM nodes")};
    const ActionOutcome outcome = carryOn();
    EXPECT_EQ(refusalText(outcome), c.refusal);
    const QList<QList<sql::SqlRow>> after = {rows("SELECT * FROM analysis_runs"), rows("SELECT * FROM analysis_run_nodes"),
                                             rows("SELECT * FROM analysis_run_events"), rows("SELECT * FROM nodes")};
    EXPECT_EQ(after, before) << "nothing written";
    EXPECT_TRUE(built().isEmpty()) << "no engine built";
    chat.reset();
    EXPECT_EQ(jobs.current().kind, AiActivityKind::none) << "the model is free";
    if (HeldAnalysisEngine* held = current.engine()) current.drop(held);
  }
}

TEST_F(CarryOnTest, CarriesOnWithTheLimitsAndEarlierRunsTheStoppedRunCalledFor) {
  struct Case {
    const char* name;
    std::function<void(AnalysisRun&)> run;
    AnalysisLimits limits;  // of the carried-on session
    QStringList earlierRuns;
    bool reanalysis = false;
    bool everything = false;
  };
  AnalysisLimits own;
  own.maxLevel = 2;
  const auto budget = [own](std::optional<qint64> bytes, std::optional<std::chrono::microseconds> time = std::nullopt) {
    AnalysisLimits limits = own;
    limits.readBudgetBytes = bytes;
    limits.runBudget = time;
    return limits;
  };
  const auto readLimit = [](AnalysisRun& run) {
    run.state = AnalysisRunState::stopped;
    run.stopReason = AnalysisStopReason::readLimit;
    run.limits.insert("readBudgetBytes", 4'194'304);
    run.bytesRead = 4'200'000;
  };
  const auto timeLimit = [](AnalysisRun& run) {
    run.state = AnalysisRunState::stopped;
    run.stopReason = AnalysisStopReason::timeLimit;
    run.limits.insert("readBudgetBytes", 4'194'304);
    run.limits.insert("runBudgetMs", 60'000);
    run.bytesRead = 4'200'000;
  };
  AnalysisLimits three = budget(4'194'304);
  three.maxLevel = 3;
  const Case cases[] = {
      {"stopped at the read limit", readLimit, budget(8'400'000)},
      {"stopped at the time limit", timeLimit, budget(4'194'304, std::chrono::milliseconds(60'000))},
      // Without a read budget the session reads what the sandbox allows the whole run, not what
      // one request may read.
      {"stopped by the user", {}, budget(4'194'304)},
      {"deeper than the lens", [](AnalysisRun& run) { run.maxLevel = 5; }, three},
      {"interrupted reanalysis of what changed", [](AnalysisRun& run) { run.state = AnalysisRunState::running; }, budget(4'194'304),
       {"earlier"}, true, false},
      {"reanalysis of everything", {}, budget(4'194'304), {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forgetRuns();
    // Two earlier runs of the sheet; the reanalysis was based on one of them only.
    if (c.reanalysis) {
      storeRun("earlier", [](AnalysisRun& run) { run.state = AnalysisRunState::finished; }, 1'700'000'000'000);
      storeRun("unrelated", [](AnalysisRun& run) { run.state = AnalysisRunState::finished; }, 1'600'000'000'000);
    }
    storeRun("case", c.run);
    if (c.reanalysis) journal.appendEvents("case", {reanalysisEvent({"earlier"}, c.everything)});
    const qsizetype builtBefore = built().size();

    const std::shared_ptr<AnalysisRunEngine> engine = startedEngine(carryOn());
    ASSERT_TRUE(engine);
    ASSERT_EQ(built().size(), builtBefore + 1);
    const BuiltEngine& seen = built().last();
    EXPECT_EQ(seen.limits, c.limits);
    EXPECT_EQ(journal.runById("case")->limits, runLimitsOf(c.limits)) << "the session's limits are stored";
    EXPECT_EQ(journal.runById("case")->maxLevel, c.limits.maxLevel);
    EXPECT_EQ(seen.earlierRunIds, c.earlierRuns);
    EXPECT_EQ(seen.reanalysis, c.reanalysis);
    EXPECT_EQ(seen.everything, c.everything);
    ASSERT_TRUE(seen.resume);
    EXPECT_EQ(seen.resume->runAt, analysisTimestamp(QDateTime::fromMSecsSinceEpoch(1'800'000'000'000)))
        << "the fixture's root has no run-at of its own";
    EXPECT_EQ(seen.rootNodeId, "R");
    EXPECT_EQ(journal.runById("case")->state, AnalysisRunState::finished);
  }
}

TEST_F(CarryOnTest, CarriesOnTheNewestRunOfTheSheetAskedForElseTheMapsNewest) {
  storeRun("on-sc", {}, 1'700'000'000'000);
  // The map's newest run builds a sheet that is gone: carrying that one on is refused.
  storeRun("elsewhere", [](AnalysisRun& run) { run.sheetId = "gone"; }, 1'800'000'000'000);
  const QString sheetGone = "The sheet this analysis was building is gone, so there is nothing to carry on.";
  EXPECT_EQ(refusalText(carryOn()), sheetGone);
  EXPECT_EQ(refusalText(carryOn("no-runs-here")), sheetGone);
  ASSERT_TRUE(startedEngine(carryOn("sc")));
  EXPECT_EQ(current.engine()->runId(), "on-sc");
}

TEST_F(CarryOnTest, AFailureOnTheWayGivesTheModelBackAndLeavesTheCurrentAnalysisAsItWas) {
  capturedLog();
  storeRun("case");
  // The engine of an earlier run, ended, is the current analysis.
  auto earlier = std::make_shared<HeldEngineStandIn>("before", "other-map");
  current.take(earlier);
  earlier->start();
  earlier->end();
  db().execute("CREATE TRIGGER no_resume BEFORE INSERT ON analysis_run_events WHEN NEW.kind = 'resumed' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(refusalText(carryOn()), "The analysis could not be carried on. Try again.");
  EXPECT_EQ(jobs.current().kind, AiActivityKind::none);
  EXPECT_EQ(current.engine(), earlier.get());
  EXPECT_TRUE(actions.actionStopTokens().token("c") == nullptr) << "the map's slot is free again";
  EXPECT_TRUE(capturedLog().contains("[analysis] the run could not be carried on"));
  db().execute("DROP TRIGGER no_resume");

  failEngineFactory = true;
  EXPECT_EQ(refusalText(carryOn()), "The analysis could not be carried on. Try again.");
  EXPECT_EQ(jobs.current().kind, AiActivityKind::none);
  EXPECT_EQ(current.engine(), earlier.get());
  EXPECT_EQ(earlier->closeCalls, 0) << "the engine held before is left as it was";

  // A later carry-on starts again from the journal.
  failEngineFactory = false;
  const std::shared_ptr<AnalysisRunEngine> engine = startedEngine(carryOn());
  ASSERT_TRUE(engine);
  EXPECT_EQ(current.engine(), engine.get());
  EXPECT_EQ(earlier->closeCalls, 1) << "the engine held before is closed once the new one is held";
  EXPECT_EQ(journal.runById("case")->state, AnalysisRunState::finished);
  int resumed = 0;
  for (const AnalysisRunEvent& event : journal.eventsOf("case")) resumed += event.kind == "resumed" ? 1 : 0;
  EXPECT_EQ(resumed, 2) << "the engine's failure came after the event";
}

} // namespace
} // namespace corvane::test
