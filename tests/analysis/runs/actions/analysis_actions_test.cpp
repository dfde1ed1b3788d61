/*
 * Drives the service that runs analysis actions per map: one action at a time behind a cancel
 * token slot, plus run lookup, banner dismissal, project folders, relinking and engine setup.
 * Tests write runs through the fixture's journal, call the service, then read the result back from
 * the journal, the summaries or the slot. Where a test needs to look at an action halfway, the
 * action waits on a second cancel token used as a gate. Cancelling that gate has to come before
 * awaiting the task, because the action cannot finish until then.
 */
#include "actions_fixture.h"

#include "held_engine_stand_in.h"
#include "model/commands/undo_histories.h"
#include "storage/store/maps/map_document_provider.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/wait_until.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace corvane::test {
namespace {

// The fixture's createRun is given no map, yet its runs are looked up under this id, so the two
// have to agree. Sheets are named after it, such as "m1-s0".
const QString kMap = QStringLiteral("m1");

using AnalysisActionsTest = ActionsFixture;

// The EXPECT only records a failure and lets the test go on, so the pointer may still be null
// below. The "<started>" text then avoids a null dereference and makes the caller's message
// comparison fail too.
ActionRefused refusedOf(const ActionOutcome& outcome) {
  EXPECT_TRUE(std::holds_alternative<ActionRefused>(outcome)) << "the action started an analysis";
  const ActionRefused* refused = refusalOf(outcome);
  return refused ? *refused : ActionRefused{QStringLiteral("<started>")};
}

TEST_F(AnalysisActionsTest, ASecondActionOnAMapWhileOneRunsIsRefusedAndTheFirstKeepsItsToken) {
  // The gate holds the action open, while the other token is the one the action runs under.
  // Keeping them apart lets the test finish the action without stopping it.
  const auto gate = CancelToken::create();
  const auto first = CancelToken::create();
  QCoro::Task<ActionOutcome> running = actions().runExclusive(
      kMap, first, [gate](std::shared_ptr<CancelToken>) { return afterGate(gate, StartedAnalysis{nullptr, "Shop"}); });
  // Nothing has been awaited yet, so this holds only if runExclusive claims the slot before its
  // first suspension.
  EXPECT_EQ(actions().actionStopTokens().token(kMap), first);

  // Two signs would betray a second action that got through: this counter, and the message "ran"
  // in place of the refusal.
  int secondRan = 0;
  const ActionOutcome second = awaitTask(actions().runExclusive(kMap, nullptr, [&secondRan](std::shared_ptr<CancelToken>) {
    ++secondRan;
    return atOnce(ActionRefused{"ran"});
  }));
  EXPECT_EQ(refusedOf(second).message, "The analysis is still going.");
  EXPECT_EQ(secondRan, 0);
  EXPECT_EQ(actions().actionStopTokens().token(kMap), first) << "the first action's token stays in the slot";

  // Another map is not held up, and gets a token of its own.
  std::shared_ptr<CancelToken> otherToken;
  // With a null token the service makes one and hands it to the action. The copy taken here
  // outlives the action, so it can still be compared with the first map's token afterwards.
  const ActionOutcome other = awaitTask(actions().runExclusive("m2", nullptr, [&otherToken](std::shared_ptr<CancelToken> token) {
    otherToken = token;
    return atOnce(ActionRefused{"other"});
  }));
  EXPECT_EQ(refusedOf(other).message, "other");
  EXPECT_TRUE(otherToken && otherToken != first);
  // This action is already over, so its slot is empty while the first map's slot is still taken:
  // each map's slot empties on its own.
  EXPECT_FALSE(actions().actionStopTokens().token("m2"));

  gate->cancel("go");
  const ActionOutcome outcome = awaitTask(std::move(running));
  ASSERT_TRUE(std::holds_alternative<StartedAnalysis>(outcome));
  EXPECT_EQ(std::get<StartedAnalysis>(outcome).title, "Shop");
  EXPECT_FALSE(actions().actionStopTokens().token(kMap)) << "the slot is empty once the action is over";
}

TEST_F(AnalysisActionsTest, AStoppedActionsRefusalShowsNothingWhileAStartedAnalysisStaysStarted) {
  struct Case {
    const char* name;
    bool stop;
    ActionOutcome given;
    std::optional<QString> shown;  // none: a started analysis
  };
  // A default QString here still means a refusal, only one with no message to show; nullopt is
  // what marks a started analysis. The third row shows that an action nobody stopped keeps its
  // message.
  const std::vector<Case> cases{
      {"stopped, refused", true, ActionRefused{"The analysis could not be started. Try again."}, QString()},
      {"stopped, started", true, StartedAnalysis{nullptr, "Shop"}, std::nullopt},
      {"not stopped, refused", false, ActionRefused{"Not now."}, QString("Not now.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case and before runExclusive, so the count starts at zero and includes
    // the claim.
    QSignalSpy slotChanges(&actions().actionStopTokens(), &ActionStopTokens::changed);
    const ActionOutcome outcome = awaitTask(actions().runExclusive(kMap, nullptr, [&c](std::shared_ptr<CancelToken> token) {
      // The stop lands before the outcome is returned, so runExclusive already finds the token
      // cancelled when it decides whether to keep the message.
      if (c.stop) token->cancel("stopped");
      return atOnce(c.given);
    }));
    if (c.shown) {
      EXPECT_EQ(refusedOf(outcome).message, *c.shown);
    } else {
      EXPECT_TRUE(std::holds_alternative<StartedAnalysis>(outcome));
    }
    EXPECT_FALSE(actions().actionStopTokens().token(kMap));
    // Claimed, (stopped,) emptied: the watchers heard each.
    EXPECT_EQ(slotChanges.count(), c.stop ? 3 : 2);
  }
}

TEST_F(AnalysisActionsTest, AnActionThatThrowsLeavesTheSlotEmptyAndTheErrorReachesTheCaller) {
  const auto gate = CancelToken::create();
  QCoro::Task<ActionOutcome> running = actions().runExclusive(kMap, nullptr, [gate](std::shared_ptr<CancelToken>) -> QCoro::Task<ActionOutcome> {
    // The gate is passed as a parameter to an inner coroutine, which copies it into the coroutine
    // frame. Captures live in the lambda object instead, and that may be gone by the time the
    // coroutine resumes.
    return [](std::shared_ptr<CancelToken> gate) -> QCoro::Task<ActionOutcome> {
      co_await qCoro(gate.get(), &CancelToken::cancelled);
      // Thrown after a suspension, so the error travels through the task and surfaces at the
      // await, not at the call to runExclusive.
      throw std::runtime_error("broken");
    }(gate);
  });
  // Proves the slot was taken, without which the empty slot at the end would show nothing.
  EXPECT_TRUE(actions().actionStopTokens().token(kMap));
  gate->cancel("go");
  EXPECT_THROW(awaitTask(std::move(running)), std::runtime_error);
  EXPECT_FALSE(actions().actionStopTokens().token(kMap));
}

// The order matters: the action claims its slot, the service is disposed, and only then does the
// gate open. The relink therefore runs entirely on a disposed service, which still updates the
// journal but publishes nothing.
TEST_F(AnalysisActionsTest, ADisposedServiceFinishesItsActionButWritesNoSlotSummaryOrFolder) {
  createRun("r1");
  QTemporaryDir moved;
  const auto gate = CancelToken::create();
  const auto token = CancelToken::create();
  AnalysisActions* service = &actions();
  QCoro::Task<ActionOutcome> running = actions().runExclusive(kMap, token, [gate, service, &moved](std::shared_ptr<CancelToken>) {
    return [](std::shared_ptr<CancelToken> gate, AnalysisActions* service, QString folder) -> QCoro::Task<ActionOutcome> {
      co_await qCoro(gate.get(), &CancelToken::cancelled);
      QCoro::Task<std::optional<QString>> relinking = service->relinkProjectFolder(kMap, folder);
      const std::optional<QString> refusal = co_await relinking;
      // A relink that succeeds yields nullopt, so "relinked" stands for success and any real
      // refusal text would show up in the comparison below.
      co_return ActionRefused{refusal.value_or("relinked")};
    }(gate, service, moved.path());
  });
  // Attached after the slot was claimed and before the gate opens, so a signal from the relink
  // would be counted.
  QSignalSpy summaryChanges(&summaries, &MapReadingNotifier::changed);
  QSignalSpy folderChanges(&actions().projectFolderOfMap(), &ProjectFolderOfMap::changed);
  actions().dispose();
  gate->cancel("go");
  EXPECT_EQ(refusedOf(awaitTask(std::move(running))).message, "relinked") << "the action itself completes";
  EXPECT_EQ(journal.runById("r1")->rootPath, moved.path());
  EXPECT_EQ(actions().actionStopTokens().token(kMap), token) << "a disposed service leaves its slot alone";
  EXPECT_FALSE(actions().projectFolderOfMap().folder(kMap));
  EXPECT_EQ(folderChanges.count(), 0);
  EXPECT_EQ(summaryChanges.count(), 0);
  EXPECT_FALSE(*actions().aliveFlag());
}

// Three conditions are switched one at a time: an engine is held, its session has started and not
// ended, and the session belongs to the map asked about.
TEST_F(AnalysisActionsTest, OnlyAHeldEngineInASessionOfThisMapIsRunning) {
  EXPECT_FALSE(actions().isRunning(kMap)) << "nothing held";
  auto engine = std::make_shared<HeldEngineStandIn>("r1", kMap);
  current.take(engine);
  EXPECT_FALSE(actions().isRunning(kMap)) << "held, not started";
  engine->start();
  EXPECT_TRUE(actions().isRunning(kMap));
  EXPECT_FALSE(actions().isRunning("m2"));
  engine->end();
  EXPECT_FALSE(actions().isRunning(kMap)) << "its session ended";
}

TEST_F(AnalysisActionsTest, FindRunTakesTheNewestRunOfTheMapOrOfTheSheetOnly) {
  // Inserted out of time order, with the oldest run last, so a lookup going by insertion order
  // would return "older-s0" and fail. Across the map 1'700'000'500'000 wins; within "m1-s0" it is
  // 1'700'000'000'000.
  createRun("old-s0", 1'700'000'000'000, "m1-s0");
  createRun("new-s1", 1'700'000'500'000, "m1-s1");
  createRun("older-s0", 1'600'000'000'000, "m1-s0");
  EXPECT_EQ(actions().findRun(kMap, std::nullopt)->id, "new-s1");
  EXPECT_EQ(actions().findRun(kMap, "m1-s0")->id, "old-s0");
  EXPECT_FALSE(actions().findRun(kMap, "m1-s2")) << "a sheet without runs has none, whatever the other sheets hold";
  EXPECT_FALSE(actions().findRun("m2", std::nullopt));
}

TEST_F(AnalysisActionsTest, KeepRemembersTheDismissalInTheRunTheBannerShows) {
  createRun("r-s0", 1'700'000'000'000, "m1-s0");
  createRun("r-s1", 1'700'000'500'000, "m1-s1");
  ASSERT_FALSE(actions().sheetRunSummaries().value(kMap, "m1-s0")->bannerDismissed);
  QSignalSpy sheetChanges(&actions().sheetRunSummaries(), &SheetRunSummaryProvider::changed);

  actions().dismissBanner(kMap, "m1-s0");
  ASSERT_EQ(journal.eventsOf("r-s0").size(), 1);
  EXPECT_EQ(journal.eventsOf("r-s0").at(0).kind, "bannerDismissed");
  EXPECT_TRUE(journal.eventsOf("r-s0").at(0).payload.empty());
  EXPECT_TRUE(journal.eventsOf("r-s1").isEmpty());
  // A lower bound, since the test does not fix how often the provider signals for one dismissal.
  EXPECT_GE(sheetChanges.count(), 1);
  // Read without waiting: the summary has to be up to date by the time dismissBanner returns.
  EXPECT_TRUE(actions().sheetRunSummaries().value(kMap, "m1-s0")->bannerDismissed) << "the sheet's summary follows";
  EXPECT_FALSE(actions().sheetRunSummaries().value(kMap, "m1-s1")->bannerDismissed);

  // A sheet without a run of its own shows the map's newest run.
  actions().dismissBanner(kMap, "m1-s2");
  // The count goes from 0 to 1, because "r-s1" is the newest run of the map. findRun differs here:
  // for a sheet without runs it returns nothing.
  EXPECT_EQ(journal.eventsOf("r-s1").size(), 1);

  // A map without runs records nothing; a failed append is only logged.
  const auto before = journalRows();
  actions().dismissBanner("m2", std::nullopt);
  EXPECT_EQ(journalRows(), before);
  capturedLog();
  // The trigger aborts inserts into the events table but leaves reads working, so the next check
  // can still count the one event recorded earlier.
  db().execute("CREATE TRIGGER no_events BEFORE INSERT ON analysis_run_events BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_NO_THROW(actions().dismissBanner(kMap, "m1-s1"));
  EXPECT_EQ(journal.eventsOf("r-s1").size(), 1);
  EXPECT_TRUE(capturedLog().contains("[analysis] the banner could not be remembered as dismissed"));
}

TEST_F(AnalysisActionsTest, ASheetsSummaryFollowsTheMapsAndReadsItsOwnRunWhenTheNewestIsElsewhere) {
  createRun("r-s0", 1'700'000'000'000, "m1-s0");
  createRun("r-s1", 1'700'000'500'000, "m1-s1");
  SheetRunSummaryProvider& sheets = actions().sheetRunSummaries();
  EXPECT_EQ(sheets.value(kMap, std::nullopt)->run.id, "r-s1");
  EXPECT_EQ(sheets.value(kMap, "m1-s1")->run.id, "r-s1");
  EXPECT_EQ(sheets.value(kMap, "m1-s0")->run.id, "r-s0");
  EXPECT_EQ(sheets.value(kMap, "m1-s2")->run.id, "r-s1") << "a sheet without runs shows the map's newest";
  EXPECT_FALSE(sheets.value("m2", "m2-s0"));

  QSignalSpy changes(&sheets, &SheetRunSummaryProvider::changed);
  createRun("r-s0-again", 1'700'000'900'000, "m1-s0");
  // Looks for a signal naming this map among all those received, so extra signals or ones for
  // other maps do not disturb the test.
  const auto heard = [&changes] {
    return std::any_of(changes.cbegin(), changes.cend(), [](const QList<QVariant>& args) { return args.at(0).toString() == kMap; });
  };
  // The run was written through the journal and not through the service, so the provider may hear
  // of it later; reading at once could still give the old run.
  ASSERT_TRUE(waitUntil(heard));
  EXPECT_EQ(sheets.value(kMap, "m1-s0")->run.id, "r-s0-again");
  // The new run is now the newest of the whole map, yet this sheet has a run of its own and keeps
  // showing it.
  EXPECT_EQ(sheets.value(kMap, "m1-s1")->run.id, "r-s1");
}

TEST_F(AnalysisActionsTest, TheProjectFolderOfAMapIsItsNewestRunsUnlessOneIsKnown) {
  AnalysisRun older = runOf("older", 1'700'000'000'000);
  older.rootPath = "/work/first";
  journal.createRun(older, rootNode());
  // The newer run sits on a named sheet, and the lookup still finds it, because it goes by map and
  // not by sheet.
  AnalysisRun newer = runOf("newer", 1'700'000'500'000, "m1-s1");
  newer.rootPath = "/work/second";
  journal.createRun(newer, rootNode());

  actions().lookUpProjectFolder("m2");
  EXPECT_FALSE(actions().projectFolderOfMap().folder("m2"));
  actions().lookUpProjectFolder(kMap);
  EXPECT_EQ(actions().projectFolderOfMap().folder(kMap), "/work/second");

  actions().publishProjectFolder(kMap, "/work/started");
  actions().lookUpProjectFolder(kMap);
  EXPECT_EQ(actions().projectFolderOfMap().folder(kMap), "/work/started") << "a known folder is not looked up again";

  capturedLog();
  db().execute("ALTER TABLE analysis_runs RENAME TO analysis_runs_away");
  // A map with no known folder is needed here: for kMap the lookup would stop at the published
  // folder and never touch the renamed table.
  EXPECT_NO_THROW(actions().lookUpProjectFolder("m3"));
  EXPECT_FALSE(actions().projectFolderOfMap().folder("m3"));
  EXPECT_TRUE(capturedLog().contains("[code-analysis] the project folder of a map could not be looked up"));
}

TEST_F(AnalysisActionsTest, ARelinkPointsEveryRunOfTheMapAtTheNewFolderAndTheReadingsFollow) {
  // Gives r0 to r2 on sheets m1-s0 to m1-s2 with start times one apart, so r2 is the newest and a
  // relink of the newest run alone would leave r0 and r1 behind.
  for (int s = 0; s < 3; ++s) createRun(QString("r%1").arg(s), 1'700'000'000'000 + s, QString("m1-s%1").arg(s));
  AnalysisRun elsewhere = runOf("other-map");
  elsewhere.mapId = "m2";
  elsewhere.sheetId = std::nullopt;
  store.insertMapDocument(threeSheetDocument("m2"));
  journal.createRun(elsewhere, rootNode());
  MapAnalysisOverviewProvider overviews(store, current);
  // Both readings are taken before the relink, so the later checks show values that changed.
  ASSERT_EQ(overviews.value(kMap)->latestRun.rootPath, "/work/project");
  ASSERT_EQ(summaries.value(kMap)->run.rootPath, "/work/project");

  QTemporaryDir moved;
  picker.nextFolder = moved.path();
  capturedLog();
  // nullopt means the relink went through. A cancelled pick returns an empty message instead, as
  // the next test shows.
  EXPECT_EQ(awaitTask(pickAndRelinkFolder(actions(), kMap)), std::nullopt);
  EXPECT_EQ(picker.folderTitles, QStringList{"Choose folder"});
  for (const QString& run : {"r0", "r1", "r2"}) EXPECT_EQ(journal.runById(run)->rootPath, moved.path()) << run.toStdString();
  EXPECT_EQ(journal.runById("other-map")->rootPath, "/work/project") << "another map's runs stay";
  EXPECT_TRUE(capturedLog().contains(Log::renderText("[analysis] the project of a map was pointed at its new location",
                                                     {CountLogField("runs", 3)})));
  EXPECT_EQ(actions().projectFolderOfMap().folder(kMap), moved.path());
  EXPECT_EQ(summaries.value(kMap)->run.rootPath, moved.path());
  // The overview watches the runs table only: it heard the update itself.
  ASSERT_TRUE(waitUntil([&] { return overviews.value(kMap)->latestRun.rootPath == moved.path(); }));
}

TEST_F(AnalysisActionsTest, ACancelABlankPathAFileOrANewFolderThatCannotBeLookedAtChangesNoRun) {
  createRun("r0");
  QTemporaryDir dir;
  const QString file = dir.filePath("notes.txt");
  QFile(file).open(QIODevice::WriteOnly);
  struct Case {
    const char* name;
    std::optional<QString> picked;
    std::optional<QString> result;
    // These defaults let a row name only what differs: a working disk and the map that has a run.
    bool failingDisk = false;
    QString mapId = kMap;
  };
  // The failing disk is given a folder that exists, so only the file system can cause that
  // refusal. The last row likewise picks a good folder, leaving the missing runs as the reason.
  const std::vector<Case> cases{
      {"cancelled", std::nullopt, QString()},
      {"blank path", QString("  "), QString()},
      {"a file", file, QString("That is not a folder this computer can open. The map still points where it did.")},
      {"cannot be looked at", dir.path(), QString("That is not a folder this computer can open. The map still points where it did."),
       true},
      {"a map without runs", dir.path(), QString("This map has no analysis to run again."), false, "m2"},
  };
  capturedLog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to be set before services() is called, so that the service built on the next line gets
    // this case's file system. A new service per case also starts with no known folder.
    fileSystem = c.failingDisk ? std::make_shared<KindFailingFileSystem>() : localFileSystem();
    AnalysisActions service(services());
    picker.nextFolder = c.picked;
    const auto before = journalRows();
    EXPECT_EQ(awaitTask(pickAndRelinkFolder(service, c.mapId)), c.result);
    EXPECT_EQ(journalRows(), before);
    EXPECT_FALSE(service.projectFolderOfMap().folder(c.mapId));
  }
  EXPECT_TRUE(capturedLog().contains("[analysis] a new project location could not be looked at"));
}

TEST_F(AnalysisActionsTest, AnEngineIsBuiltWithTheSeamsTheScreensNeedAndReplacesTheEngineHeldBefore) {
  // Declared before the service that gets pointers to them, so they are destroyed after it.
  MapDocumentProvider documents(store);
  UndoHistories histories(store, documents);
  std::optional<AnalysisEngineSetup> given;
  AnalysisActionServices withFactory = services();
  withFactory.histories = &histories;
  withFactory.documents = &documents;
  // Keeps the setup for inspection and returns a null engine, as the checks concern only what
  // makeEngine filled in.
  withFactory.engineFactory = [&given](AnalysisEngineSource, AnalysisEngineSetup setup) {
    given = std::move(setup);
    return std::unique_ptr<AnalysisRunEngine>();
  };
  AnalysisActions service(withFactory);
  AnalysisEngineSetup setup;
  // The highlight callback is handed node ids alone, so the map and sheet whose markers it sets
  // must come from this request.
  setup.request.mapId = kMap;
  setup.request.sheetId = "m1-s0";
  service.makeEngine({}, std::move(setup));
  ASSERT_TRUE(given);
  EXPECT_EQ(given->alive, service.aliveFlag()) << "the screens' callbacks follow this service";
  EXPECT_EQ(given->documents.data(), &documents);
  ASSERT_TRUE(given->highlight);
  given->highlight({"m1-s0-b-first"});
  EXPECT_EQ(histories.aiChangeMarkers().sheetMarks(kMap, "m1-s0").nodeIds, QSet<QString>{"m1-s0-b-first"});

  auto ended = std::make_shared<HeldEngineStandIn>("r0", kMap);
  service.holdEngine(ended);
  // Started and ended first, so the engine being replaced is one whose session is already over.
  ended->start();
  ended->end();
  auto next = std::make_shared<HeldEngineStandIn>("r1", kMap);
  service.holdEngine(next);
  EXPECT_EQ(current.engine(), next.get());
  EXPECT_EQ(ended->closeCalls, 1) << "the engine held before is closed";
  EXPECT_EQ(next->closeCalls, 0);
}

} // namespace
} // namespace corvane::test
