/*
 * Drives the dialog state through a harness whose file reads, model checks, job list, folder
 * picker and model set-up are steered by plain members, then checks the state's fields and the
 * view built from them. A test arranges the harness, calls open(), chooses a folder and only then
 * acts, since opening already asks for the model. Slow work is frozen with holdReads() or a gate,
 * so that a second action can overlap it, and is released before the outcome is checked. Counters
 * such as modelChecks and mapLookups show which work was asked for, and which was not.
 */
#include "analyse_project_dialog_state_fixture.h"

#include "analysis/engine/setup/analysis_models.h"
#include "support/captured_log.h"

#include <QTimer>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// Inheriting the harness lets a test use its members directly. The table tests instead build one
// DialogStateHarness per row and leave the inherited one unopened.
class AnalyseProjectDialogStateTest : public ::testing::Test, public DialogStateHarness {};

const QString kChatMap = QStringLiteral("map-chat");

// Each row pairs a situation with the exact list of reasons, in order, and with whether Analyse
// may be pressed. Reasons add up: with no folder and an unfinished model check both are listed,
// the folder first.
TEST_F(AnalyseProjectDialogStateTest, TheReasonsAndAnalyseFollowTheFolderTheModelTheJobsAndTheExistingMaps) {
  struct Case {
    const char* name;
    // Either function may be left empty with {}; the loop tests it before the call, because
    // calling an empty std::function throws.
    std::function<void(DialogStateHarness&)> arrange;  // before the dialog opens
    std::function<void(DialogStateHarness&)> act;      // once it is open
    QStringList reasons;
    bool enabled;
    // Kept apart from the reasons: a chat that holds the model disables Analyse through the
    // blocker alone, with an empty reason list.
    bool blocker = false;
    bool existingShown = false;
  };
  const QString checking = "Checking Ollama for " + analysisModelName() + "\u2026";
  const auto withAMap = [](DialogStateHarness& f) { f.mapsOfFolder = {existingMap("m1", "Shop")}; };
  // The map lookup ends separately from the folder read, so choosing the folder is not enough and
  // the result is awaited. A failed ASSERT leaves only this lambda, and the test goes on to its
  // own checks.
  const auto chooseShopAndItsMaps = [](DialogStateHarness& f) {
    f.choose("shop");
    ASSERT_TRUE(waitUntil([&] { return f.state->fields().existingMaps.has_value(); }));
  };
  const std::vector<Case> cases{
      {"no folder", {}, {}, {"Choose a project folder."}, false},
      {"no folder, model still checked",
       [](DialogStateHarness& f) { f.holdModelChecks = true; },
       {},
       {"Choose a project folder.", checking},
       false},
      {"a folder that reads", {}, [](DialogStateHarness& f) { f.choose("shop"); }, {}, true},
      {"the folder still read",
       {},
       [](DialogStateHarness& f) {
         // Holding the reads before the choice keeps the folder in its reading state while the
         // view is checked. The task is therefore started without waiting for its end.
         f.files->holdReads();
         fireAndForget(f.state->chooseFolder(f.folder("shop")));
       },
       {"Still reading the folder\u2026"},
       false},
      {"an empty folder", {}, [](DialogStateHarness& f) { f.choose("empty"); }, {"There is no source text to read in this folder."}, false},
      {"a folder gone before its walk",
       {},
       [](DialogStateHarness& f) { f.choose("vanishing"); },
       {"The project folder cannot be read. Check that it still exists."},
       false},
      {"the model being checked",
       [](DialogStateHarness& f) { f.holdModelChecks = true; },
       [](DialogStateHarness& f) { f.choose("shop"); },
       {checking},
       false},
      {"a chat reply holding the model",
       {},
       [](DialogStateHarness& f) {
         // The chat job is taken before the folder is chosen. std::get throws if the job was not
         // granted, so a wrong set-up ends the test instead of checking an unblocked dialog.
         AiJobAcquireResult granted = f.jobs.acquire(AiActivityKind::chat, kChatMap, "reply");
         // Moved into the harness so that the lease outlives this lambda and is still held when
         // the view is read.
         f.chat.emplace(std::move(std::get<AiJobGranted>(granted).lease));
         f.choose("shop");
       },
       {},
       false,
       true},
      {"an existing map of the folder", withAMap, chooseShopAndItsMaps,
       {"This folder already has a map: choose above what to do with it."}, false, false, true},
      {"an existing map, a separate map chosen",
       withAMap,
       [&](DialogStateHarness& f) {
         // Choosing a separate map answers the question about the existing one: the reason goes,
         // Analyse is enabled and the existing map is no longer shown, which is why existingShown
         // keeps its default of false here.
         chooseShopAndItsMaps(f);
         f.state->chooseSeparateMap();
       },
       {},
       true},
      {"a hosted provider in the settings",
       [](DialogStateHarness& f) { f.aiSettings.set(loadedAiSettings("openai", "gpt-5")); },
       [](DialogStateHarness& f) { f.choose("shop"); },
       {"Codebase analysis runs on a model you host yourself, not on a hosted service. It needs " + analysisModelRequirement() +
        ": choose " + analysisRuntimeNames() + " in Settings."},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh harness for each row keeps held reads, leases and settings from reaching the next
    // one.
    DialogStateHarness f;
    if (c.arrange) c.arrange(f);
    f.open();
    if (c.act) c.act(f);
    const AnalyseProjectDialogView& view = f.view();
    EXPECT_EQ(view.blockingReasons, c.reasons);
    EXPECT_EQ(view.analyseEnabled, c.enabled);
    EXPECT_EQ(view.analyseLabel, "Analyse");
    EXPECT_EQ(view.blocker.has_value(), c.blocker);
    // The area shows for a reason or a blocker. The chat row has no reasons and a blocker, so it
    // is shown; the folder that reads has neither, so it is not.
    EXPECT_EQ(view.reasonsShown, !c.reasons.isEmpty() || c.blocker);
    EXPECT_EQ(view.existingMapShown, c.existingShown);
    // A chosen folder is enough for the summary area, even if its walk failed or is still running.
    EXPECT_EQ(view.summaryShown, view.folder.has_value());
  }
}

TEST_F(AnalyseProjectDialogStateTest, AReadFolderShowsItsSummaryEstimateAndTheMapsLookedUpBesideIt) {
  // The first entry is the one offered and the others are only counted: three maps give "Newest"
  // and two further ones.
  mapsOfFolder = {existingMap("m2", "Newest"), existingMap("m1", "Older"), existingMap("m0", "Oldest")};
  open();
  EXPECT_EQ(state->fields().mapLanguage, "German") << "from the system locale";
  choose("shop");
  ASSERT_TRUE(waitUntil([&] { return state->fields().existingMaps.has_value(); }));
  // get_if gives null while the summary holds another alternative, such as a read that has not
  // ended well, so the pointer is asserted before it is used.
  const auto* data = std::get_if<FolderScanData>(&view().summary);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->survey.sourceFiles, 1);
  EXPECT_TRUE(view().estimate.has_value());
  EXPECT_EQ(mapLookups, QStringList{folder("shop")});
  ASSERT_TRUE(view().existingMap);
  EXPECT_EQ(view().existingMap->title, "Newest");
  EXPECT_EQ(view().furtherMaps, 2);
  EXPECT_TRUE(view().privacyNoticeShown);
  EXPECT_EQ(view().endpointReach, EndpointReach::loopback);
  EXPECT_EQ(view().providerLabel, "Ollama");
  EXPECT_FALSE(view().subprojectsShown) << "a single project";
}

TEST_F(AnalyseProjectDialogStateTest, ARefusedStartShowsItsMessageUntilTheLensChangesAndAnEmptyOneShowsNothing) {
  open();
  choose("shop");
  ASSERT_TRUE(view().analyseEnabled);
  // No answer is set beforehand, so this start meets the harness's default refusal, whose text is
  // expected below.
  awaitTask(state->start(*view().usableSettings));
  ASSERT_EQ(starts.size(), 1);
  EXPECT_EQ(starts[0].folder, folder("shop"));
  EXPECT_EQ(starts[0].language, "German");
  EXPECT_EQ(starts[0].limits.maxLevel, 2) << "the standard depth";
  EXPECT_EQ(view().startProblem, "The model is in use.");
  EXPECT_EQ(consentAsked, 0) << "a runtime on this computer is not asked about";
  EXPECT_TRUE(openedMaps.isEmpty());

  // A changed choice makes the old refusal out of date, so its message is cleared without a new
  // start.
  state->chooseLens(AnalysisLens::features);
  EXPECT_FALSE(view().startProblem);

  // A refusal with an empty text counts as nothing to show. The second entry in starts proves that
  // the request was made and that the missing message is not due to a skipped start.
  startAnswer = ActionRefused{QString()};
  awaitTask(state->start(*view().usableSettings));
  EXPECT_EQ(starts.size(), 2);
  EXPECT_FALSE(view().startProblem);
  EXPECT_FALSE(state->fields().starting);
  EXPECT_EQ(view().analyseLabel, "Analyse");
}

TEST_F(AnalyseProjectDialogStateTest, AStartThatThrowsResetsTheStateAndPassesTheErrorOn) {
  open();
  choose("shop");
  // An ordinary refusal first puts a message in place. Without it, the later check for no message
  // would also pass if a new start never cleared the old one.
  startAnswer = ActionRefused{QStringLiteral("an earlier problem")};
  awaitTask(state->start(*view().usableSettings));
  ASSERT_TRUE(view().startProblem);
  throwOnStart = true;
  // The exception must reach the caller, but starting and the stop token have to be reset on the
  // way out, or the dialog would stay locked in its starting state.
  EXPECT_THROW(awaitTask(state->start(*view().usableSettings)), std::runtime_error);
  EXPECT_FALSE(state->fields().starting);
  EXPECT_FALSE(state->fields().startStop);
  EXPECT_FALSE(view().startProblem) << "errors are not shown in the dialog";
  EXPECT_TRUE(view().analyseEnabled);
}

TEST_F(AnalyseProjectDialogStateTest, StopWhilePreparingReturnsToAnalyseWithNoMessageAndStartsNothing) {
  open();
  choose("shop");
  // Held only after the folder was read, so what waits here is the reading that start() does
  // itself before it hands over to the start action. That is why starts can still be empty at the
  // end.
  files->holdReads();
  fireAndForget(state->start(*view().usableSettings));
  EXPECT_TRUE(state->fields().starting);
  EXPECT_EQ(view().analyseLabel, "Starting\u2026");
  EXPECT_FALSE(view().analyseEnabled);
  EXPECT_TRUE(view().stopShown);
  // The test keeps its own share of the token, because the state drops its pointer when the start
  // ends.
  const std::shared_ptr<CancelToken> token = state->fields().startStop;
  ASSERT_TRUE(token);

  state->chooseSubproject(Subproject{"src", "package.json", 1});
  EXPECT_FALSE(state->fields().subproject) << "no other choice while starting";
  EXPECT_FALSE(state->fields().reading);

  // Stopping takes effect in two steps: the token is marked and the stop button goes at once,
  // while the return to Analyse is awaited after the held reads are let go.
  state->stopStart();
  EXPECT_EQ(token->reason(), "stopped");
  EXPECT_FALSE(view().stopShown) << "the token is stopped";
  files->releaseReads();
  ASSERT_TRUE(waitUntil([&] { return !state->fields().starting; }));
  EXPECT_EQ(view().analyseLabel, "Analyse");
  EXPECT_TRUE(view().analyseEnabled);
  EXPECT_FALSE(view().startProblem);
  EXPECT_FALSE(state->fields().startStop);
  EXPECT_TRUE(starts.isEmpty());
}

TEST_F(AnalyseProjectDialogStateTest, ChoosingSubprojectsStopsTheRunningReadAndTheWholeFolderComesBackWithoutReading) {
  open();
  choose("monorepo");
  ASSERT_TRUE(view().subprojectsShown);
  ASSERT_EQ(view().subprojects.size(), 3u);
  EXPECT_EQ(view().subprojects[0].path, "packages/api");
  EXPECT_EQ(view().wholeFolderSourceFiles, 6);
  // Copied out of the view, since the choices below rebuild it.
  const Subproject api = view().subprojects[0];
  const Subproject web = view().subprojects[1];
  const Subproject tools = view().subprojects[2];

  files->holdReads();
  state->chooseSubproject(api);
  EXPECT_EQ(state->projectFolder(), folder("monorepo") + "/packages/api");
  EXPECT_TRUE(state->fields().reading);
  // Taken before the next choice replaces it in the fields; the reason can then still be read from
  // the stopped token.
  const std::shared_ptr<CancelToken> apiRead = state->fields().folderReadStop;
  state->chooseSubproject(web);
  EXPECT_EQ(apiRead->reason(), "another folder was chosen");
  EXPECT_TRUE(view().subprojectsShown) << "the whole folder's sub-projects stay offered";
  files->releaseReads();
  ASSERT_TRUE(waitUntil([&] { return !state->fields().reading; }));
  EXPECT_EQ(std::get<FolderScanData>(view().summary).survey.sourceFiles, 2) << "web's own files, not api's";
  EXPECT_EQ(view().wholeFolderSourceFiles, 6) << "the whole folder's count stays for its row";
  // Without this pause, reads left over from the stopped walk could raise the counters after their
  // starting values are taken below.
  settleFor(100ms);  // the stopped walk of api ends on its worker

  const int readsBefore = files->reads();
  const int listsBefore = files->lists();
  const int lookupsBefore = int(mapLookups.size());
  // No sub-project means the whole folder. Its scan was kept from the first choice, so reading
  // stays false and the summary of six files is there at once; only the map lookup runs again.
  state->chooseSubproject(std::nullopt);
  EXPECT_FALSE(state->fields().reading);
  EXPECT_EQ(state->projectFolder(), folder("monorepo"));
  const auto* whole = std::get_if<FolderScanData>(&view().summary);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->survey.sourceFiles, 6);
  ASSERT_TRUE(waitUntil([&] { return int(mapLookups.size()) == lookupsBefore + 1; }));
  EXPECT_EQ(mapLookups.last(), folder("monorepo")) << "the maps are looked up again";
  EXPECT_EQ(files->reads(), readsBefore) << "the stored scan, no file read";
  EXPECT_EQ(files->lists(), listsBefore) << "and no folder listed; only the lookup resolves the real path";

  // Back to the whole folder while a sub-project is still read stops that read.
  files->holdReads();
  state->chooseSubproject(tools);
  const std::shared_ptr<CancelToken> toolsRead = state->fields().folderReadStop;
  // The stored scan needs no new read, so the token is stopped and then cleared, not replaced as
  // it was when one sub-project followed another.
  state->chooseSubproject(std::nullopt);
  EXPECT_EQ(toolsRead->reason(), "the whole folder was chosen");
  EXPECT_FALSE(state->fields().folderReadStop);
  files->releaseReads();
  // Something that must not happen cannot be waited for, so the released read gets time to deliver
  // a late result before the count is checked.
  settleFor(200ms);
  EXPECT_EQ(std::get<FolderScanData>(view().summary).survey.sourceFiles, 6) << "the stopped read shows nothing";
}

TEST_F(AnalyseProjectDialogStateTest, ClosingDuringAReadAndAStartStopsBothAndShowsNothingMore) {
  open();
  choose("shop");
  files->holdReads();
  fireAndForget(state->start(*view().usableSettings));
  const std::shared_ptr<CancelToken> start = state->fields().startStop;
  // Unlike a sub-project choice, a new folder is accepted while a start is being prepared, so a
  // read and a start are under way together, each with its own token.
  fireAndForget(state->chooseFolder(folder("monorepo")));
  const std::shared_ptr<CancelToken> read = state->fields().folderReadStop;
  ASSERT_TRUE(start && read);
  // Makes sure that a walk has really reached a held read. Otherwise leave() might come before the
  // worker did anything, and the test would not cover a late answer.
  files->waitForHeldRead();

  // The walks wait on their workers; the UI thread goes on meanwhile.
  bool ticked = false;
  // The timer can fire only if the event loop turns, so a tick within two seconds shows that the
  // held walks do not block this thread.
  QTimer::singleShot(10ms, [&] { ticked = true; });
  ASSERT_TRUE(waitUntil([&] { return ticked; }, 2s));

  // Taken before leave(), so the later comparison also covers leave() itself: it must not rebuild
  // the view either.
  const int rebuildsBefore = rebuilds;
  const int readCounter = state->fields().folderReadCounter;
  const int checkCounter = state->modelCheckCounter();
  state->leave();
  // Answers belong to the counter value at which they were asked for; raising it by one makes
  // those still on their way stale.
  EXPECT_EQ(state->fields().folderReadCounter, readCounter + 1) << "late answers are dropped";
  EXPECT_EQ(state->modelCheckCounter(), checkCounter + 1);
  EXPECT_EQ(start->reason(), "the set-up was left");
  EXPECT_EQ(read->reason(), "the set-up was left");
  files->releaseReads();
  settleRunning();
  settleFor(200ms);
  EXPECT_EQ(rebuilds, rebuildsBefore) << "nothing changes once the dialog is gone";
  EXPECT_FALSE(state->fields().scanResult) << "no summary of the stopped read";
  EXPECT_TRUE(starts.isEmpty());
  EXPECT_TRUE(openedMaps.isEmpty());
}

TEST_F(AnalyseProjectDialogStateTest, AnOlderModelAnswerIsDroppedWhenCheckAgainAskedMeanwhile) {
  holdModelChecks = true;
  open();
  ASSERT_EQ(modelChecks, 1);
  presence = AnalysisModelPresence::missing;
  // The first check is still held when the second is asked for. Both wait at one gate, so a single
  // wake releases them together and only the later answer may set the presence.
  fireAndForget(state->provisionModel(AnalysisModelAction::checkAgain));
  ASSERT_EQ(modelChecks, 2);
  modelGate.wakeAll();
  ASSERT_TRUE(waitUntil([&] { return state->modelPresence().has_value(); }));
  EXPECT_EQ(state->modelPresence(), AnalysisModelPresence::missing);
  EXPECT_EQ(view().modelRow.problem, AnalysisModelProblem::notInstalled);
}

TEST_F(AnalyseProjectDialogStateTest, GetTheModelHoldsTheSetUpCardUntilItsOutcome) {
  struct Case {
    const char* name;
    runtimes::ProvisionOutcome outcome;
    // When set, the set-up ends with an exception and the outcome of the row does not matter.
    bool throws;
    bool cardStays;
    // One inner list per request to show the downloads, in the order endpoint, runtime, model; an
    // empty list means that the downloads were not opened.
    QList<QStringList> downloads;
  };
  const QString endpoint = "http://127.0.0.1:11434";
  const std::vector<Case> cases{
      {"ready", runtimes::ProvisionOutcome::ready, false, false, {}},
      {"the model missing", runtimes::ProvisionOutcome::needsDownload, false, false, {{endpoint, "ollama", analysisModel()}}},
      {"the set-up throws", runtimes::ProvisionOutcome::ready, true, false, {}},
      {"the set-up failed", runtimes::ProvisionOutcome::failed, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogStateHarness f;
    f.presence = AnalysisModelPresence::missing;
    f.provisionOutcome = c.outcome;
    f.provisionThrows = c.throws;
    f.open();
    ASSERT_EQ(f.view().modelRow.actions, QList<AnalysisModelAction>{AnalysisModelAction::getModel});
    // The captured log goes on across rows, so only what is added after this point is searched.
    const qsizetype logBefore = capturedLog().size();
    fireAndForget(f.state->provisionModel(AnalysisModelAction::getModel));
    // The recorded set-up call lists the runtime before the endpoint, the reverse of the order in
    // downloads.
    ASSERT_EQ(f.provisioned, (QList<QStringList>{{"ollama", endpoint, analysisModel()}}));
    EXPECT_EQ(f.view().setupRecord, (ModelSetupRecord{endpoint, "ollama", analysisModel()}));
    EXPECT_FALSE(f.view().actionBarShown);
    EXPECT_FALSE(f.view().closeShown) << "the set-up runs";
    EXPECT_FALSE(f.view().dismissable);
    // The first set-up still waits at its gate, so this second request must be ignored and the
    // number of calls stays at one.
    fireAndForget(f.state->provisionModel(AnalysisModelAction::getModel));
    EXPECT_EQ(f.provisioned.size(), 1) << "one set-up at a time";

    const int checksBefore = f.modelChecks;
    if (c.cardStays) {
      // The failed phase is reported before the call returns, so the card already shows the
      // failure when the outcome arrives and has to stay.
      f.provisionState.phase = runtimes::ProvisionPhase::failed;
      f.provisionNotifier.fire();
    }
    f.provisionGate.wakeAll();
    settleFor(50ms);
    EXPECT_EQ(f.view().setupRecord.has_value(), c.cardStays);
    EXPECT_EQ(f.downloadsShown, c.downloads);
    // Once the card closes, the model is checked again, also after an exception. A failed set-up
    // keeps the card and asks nothing until refreshModel() is called below.
    EXPECT_EQ(f.modelChecks, checksBefore + (c.cardStays ? 0 : 1));
    EXPECT_EQ(capturedLog().mid(logBefore).contains("[code-analysis] provisioning ended with an error"), c.throws);
    if (c.cardStays) {
      EXPECT_TRUE(f.view().closeShown) << "a failed set-up no longer runs";
      awaitTask(f.state->refreshModel());
      EXPECT_FALSE(f.view().setupRecord);
      EXPECT_TRUE(f.view().actionBarShown);
      EXPECT_EQ(f.modelChecks, checksBefore + 1);
    }
  }
}

// The end of a set-up is reported twice, by the notifier and by the awaited call. Whichever comes
// first closes the card and does what follows; the other must then do nothing.
TEST_F(AnalyseProjectDialogStateTest, TheSetUpStateEndsTheCardOnReadyOrACleanCancelAndOnlyOnce) {
  presence = AnalysisModelPresence::missing;
  open();
  fireAndForget(state->provisionModel(AnalysisModelAction::getModel));

  // A cancel that leaves notes keeps the card open, while the cancel without notes further down
  // closes it.
  provisionState = {.phase = runtimes::ProvisionPhase::canceled, .notes = {"The installer was left in Downloads."}};
  provisionNotifier.fire();
  EXPECT_TRUE(view().setupRecord) << "the notes stay readable";
  EXPECT_TRUE(view().closeShown);

  // The runtime is ready but the model is not there, so the card closes and the downloads open for
  // the model.
  provisionState = {.phase = runtimes::ProvisionPhase::ready, .modelPresent = false};
  provisionNotifier.fire();
  settleFor(50ms);
  EXPECT_FALSE(view().setupRecord);
  const QList<QStringList> once{{"http://127.0.0.1:11434", "ollama", analysisModel()}};
  EXPECT_EQ(downloadsShown, once);
  // The awaited call now reports the same need for a download. The record is already gone, so the
  // downloads must not open a second time.
  provisionOutcome = runtimes::ProvisionOutcome::needsDownload;
  provisionGate.wakeAll();
  settleFor(50ms);
  EXPECT_EQ(downloadsShown, once) << "the second of the pair finds no record";

  fireAndForget(state->provisionModel(AnalysisModelAction::getModel));
  ASSERT_TRUE(view().setupRecord);
  const int checksBefore = modelChecks;
  provisionState = {.phase = runtimes::ProvisionPhase::canceled};
  provisionNotifier.fire();
  settleFor(50ms);
  EXPECT_FALSE(view().setupRecord) << "a clean cancel returns to the form";
  EXPECT_EQ(modelChecks, checksBefore + 1);
  // The card was closed by the notifier; this lets the call that is still waiting come to its end
  // as well.
  provisionOutcome = runtimes::ProvisionOutcome::canceled;
  provisionGate.wakeAll();
  settleFor(50ms);
}

TEST_F(AnalyseProjectDialogStateTest, TheRowsOtherActionsOpenWhatTheyNameAndCheckTheModelAgain) {
  presence = AnalysisModelPresence::missing;
  // A running download changes how a missing model is presented: the row says downloading instead
  // of not installed, and offers the downloads instead of fetching the model.
  download = ModelDownloadStatus::running;
  open();
  ASSERT_EQ(view().modelRow.problem, AnalysisModelProblem::downloading);
  ASSERT_EQ(view().modelRow.actions, QList<AnalysisModelAction>{AnalysisModelAction::showDownloads});

  // A running tally: each action that returns must add exactly one check, so the expected value is
  // raised in the comparison itself.
  int checks = modelChecks;
  awaitTask(state->provisionModel(AnalysisModelAction::showDownloads));
  EXPECT_EQ(downloadsShown, (QList<QStringList>{{"http://127.0.0.1:11434", "ollama", "none"}}));
  EXPECT_EQ(modelChecks, ++checks);
  awaitTask(state->provisionModel(AnalysisModelAction::openSettings));
  EXPECT_EQ(settingsOpened, 1);
  EXPECT_EQ(modelChecks, ++checks);

  // The download's status moving on asks again only once it is no longer active.
  downloadsNotifier.fire();
  settleFor(20ms);
  EXPECT_EQ(modelChecks, checks) << "still running";
  download = ModelDownloadStatus::completed;
  presence = AnalysisModelPresence::present;
  downloadsNotifier.fire();
  // The check is counted when it is asked for, not when it is answered, so the presence is awaited
  // too before the row is read.
  ASSERT_TRUE(waitUntil([&] { return modelChecks == checks + 1 && state->modelPresence().has_value(); }));
  EXPECT_FALSE(view().modelRow.problem);
  downloadsNotifier.fire();
  settleFor(20ms);
  EXPECT_EQ(modelChecks, checks + 1) << "the same status again";
}

TEST_F(AnalyseProjectDialogStateTest, AModelOnlyChangeOfTheSettingsAsksTheRuntimeNothing) {
  open();
  const int checks = modelChecks;
  // Only the chat model changes. The presence check concerns the analysis model at an endpoint, so
  // the row is rebuilt without a new request; the changed base URL below does cause one.
  aiSettings.set(aiSettings.value().copyWith({.model = "qwen2.5:7b"}));
  settleFor(20ms);
  EXPECT_EQ(modelChecks, checks);
  EXPECT_TRUE(view().modelRow.note.has_value()) << "the row rebuilt with the chat model";
  aiSettings.set(aiSettings.value().copyWith({.baseUrl = "http://127.0.0.1:11435"}));
  ASSERT_TRUE(waitUntil([&] { return modelChecks == checks + 1; }));
}

// --- the folder field

TEST_F(AnalyseProjectDialogStateTest, TheStoredFolderFillsTheFieldWithoutAClickAndIsNotStoredAgain) {
  storedFolder = folder("shop");
  open();
  // Reading is also false before the stored folder arrives, so the scan result has to be awaited
  // along with it.
  ASSERT_TRUE(waitUntil([&] { return !state->fields().reading && state->fields().scanResult.has_value(); }));
  EXPECT_EQ(state->folderField().folder(), folder("shop"));
  EXPECT_EQ(state->fields().folder, folder("shop"));
  ASSERT_TRUE(waitUntil([&] { return !mapLookups.isEmpty(); }));
  EXPECT_TRUE(saved.isEmpty());
  EXPECT_EQ(lastFolderReads, 1);
}

TEST_F(AnalyseProjectDialogStateTest, AFolderPickedWhileTheStoredOneIsReadWins) {
  storedFolder = folder("shop");
  // Keeps the stored folder's answer back until the user has picked another one; it then arrives
  // late and must replace neither the field nor the dialog's folder.
  holdLastFolder = true;
  picker.nextFolder = folder("monorepo");
  open();
  awaitTask(state->folderField().pickFolder());
  EXPECT_EQ(picker.folderTitles, QStringList{"Choose folder"});
  lastFolderGate.wakeAll();
  settleRunning();
  EXPECT_EQ(state->folderField().folder(), folder("monorepo"));
  EXPECT_EQ(state->fields().folder, folder("monorepo"));
  EXPECT_EQ(saved, QStringList{folder("monorepo")});
  EXPECT_FALSE(state->folderField().picking());
}

TEST_F(AnalyseProjectDialogStateTest, TheFieldShowsWhyAFolderOrThePickerFailed) {
  struct Case {
    const char* name;
    std::function<void(DialogStateHarness&)> pick;
    std::optional<QString> problem;
    // A folder the field refuses does not reach the dialog state, so no summary is shown for it.
    // An empty folder is accepted here, and its lack of source text is a blocking reason, not a
    // field problem.
    bool dialogHasFolder;
  };
  const std::vector<Case> cases{
      {"a file", [](DialogStateHarness& f) { f.picker.nextFolder = f.root.filePath("a-file.txt"); },
       "That is a file, not a folder. Choose a folder.", false},
      {"a folder that is gone", [](DialogStateHarness& f) { f.picker.nextFolder = f.root.filePath("gone"); },
       "This folder no longer exists. Choose another one.", false},
      {"the picker fails", [](DialogStateHarness& f) { f.picker.folderFails = true; },
       "The folder chooser could not be opened on this system.", false},
      {"a cancelled picker", [](DialogStateHarness&) {}, std::nullopt, false},
      {"a folder that cannot be listed", [](DialogStateHarness& f) { f.picker.nextFolder = f.folder("locked"); },
       "The app is not allowed to read this folder. Check its permissions, or choose another one.", false},
      {"an empty folder", [](DialogStateHarness& f) { f.picker.nextFolder = f.folder("empty"); }, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogStateHarness f;
    f.open();
    // Sets what the picker will answer. A row that sets nothing leaves it without a folder, which
    // counts as a cancel and gives no message.
    c.pick(f);
    const qsizetype logBefore = capturedLog().size();
    awaitTask(f.state->folderField().pickFolder());
    EXPECT_EQ(f.state->folderField().problemText(), c.problem);
    EXPECT_EQ(f.state->fields().folder.has_value(), c.dialogHasFolder);
    EXPECT_FALSE(f.state->folderField().picking());
    EXPECT_EQ(f.view().summaryShown, c.dialogHasFolder);
    // Only a picker that fails is logged; a folder that is refused is told to the user alone.
    EXPECT_EQ(capturedLog().mid(logBefore).contains("[code-analysis] the folder dialog failed"), f.picker.folderFails);
  }
}

} // namespace
} // namespace corvane::test
