/*
 * Drives whole analysis runs with scripted answers and checks the progress they publish, the
 * journal they leave and the work that follows a run's end. RunProgressTest builds engines over
 * one shared store, and each engine's progress values are appended to lines as text through
 * lineOf. A session ends first and its index pass follows, so awaiting start is not enough and the
 * tests settle that pass separately. The notifier and the unexplored-folder calculation are also
 * tested alone, without an engine.
 */
#include "analysis/engine/run/analysis_session.h"

#include "analysis/runs/journal/analysis_journal.h"
#include "manual_one_shot_timer.h"
#include "run_map_fixture.h"
#include "scripted_answers.h"
#include "support/await_task.h"
#include "support/sealed_settings.h"
#include "support/wait_until.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// One line per progress value: phase, title, attempt, flags, counts and the outcome's state.
QString lineOf(const AnalysisProgress& p) {
  // Indexed by the numeric value of the phase, so the names must keep the order of the enum and a
  // new phase needs its entry here.
  static const char* const phases[] = {"waiting", "started", "digest", "surveyed", "expanding", "ended"};
  QString line = QString("%1 '%2' #%3").arg(phases[int(p.phase)], p.currentTitle).arg(p.attempt);
  if (p.resumed) line += " resumed";
  if (p.stopping) line += " stopping";
  line += QString(" nodes=%1 expanded=%2 pending=%3").arg(p.counts.nodes).arg(p.counts.expanded).arg(p.counts.pending);
  // Optional parts are appended only when set, so an expected line without them also asserts their
  // absence.
  if (p.outcome) line += " -> " + enumName(p.outcome->state) + (p.outcome->complete ? " complete" : "");
  if (p.failureMessage) line += " \"" + *p.failureMessage + "\"";
  if (p.indexing) line += QString(" indexing %1/%2").arg(p.indexed).arg(p.indexTotal);
  if (p.indexUnfinished) line += " not-indexed";
  return line;
}

// An engine over the run map with the scripted model, whose progress values the test records.
class RunProgressTest : public RunMapFixture {
 protected:
  std::shared_ptr<AnalysisRunEngine> engineOf(const AnalysisLimits& limits, std::function<void(AnalysisEngineSetup&)> adjust = {}) {
    // The engine shares the script that is current at this moment. A test that replaces the member
    // afterwards affects only engines built later.
    AnalysisEngineSetup setup = scriptedSetup(script, limits);
    setup.documents = &documents;
    // The timer gets the shared state by value, so the test can inspect through its own pointer
    // what the engine's timer was asked to do.
    setup.makeTimer = [t = timer] { return std::make_unique<testing::ManualOneShotTimer>(t); };
    setup.failureSentence = [](const RunOutcome&) { return std::optional<QString>("The model or its server stopped answering."); };
    // Runs after the defaults are set and before the setup is moved into the engine, so a test can
    // override any of them.
    if (adjust) adjust(setup);
    auto engine = std::make_shared<AnalysisRunEngine>(store, histories.queue("c"), journal, std::move(setup));
    // All engines of a test append to the same list; a test that builds several has to clear it
    // between runs.
    engine->progress().addListener([this](const AnalysisProgress& progress) { lines << lineOf(progress); });
    return engine;
  }
  QStringList eventKinds() {
    QStringList kinds;
    // Reads run-1 only; runs given another id are read from the journal directly.
    for (const AnalysisRunEvent& event : journal.eventsOf("run-1")) kinds << event.kind;
    return kinds;
  }
  // Waits for the index pass a session starts when it ends.
  static void settleIndexPass(const AnalysisRunEngine& engine) {
    // A fatal assertion returns from this helper only, so the calling test carries on after a
    // timeout.
    ASSERT_TRUE(waitUntil([&] { return engine.indexPassDone().isFinished(); }));
  }

  AnalysisJournal journal{store};
  std::shared_ptr<Script> script = std::make_shared<Script>();
  std::shared_ptr<testing::ManualTimerState> timer = std::make_shared<testing::ManualTimerState>();
  QStringList lines;
};

TEST_F(RunProgressTest, AScriptedRunPublishesEveryStepAndEndsWithItsCountsAndOutcome) {
  script->answers["root"] = {childrenAnswer("a", 2)};
  // The first request for a.1 times out and the second declares a leaf. Nothing is scripted for
  // a.2, which still finishes without children.
  script->answers["a.1"] = {failedAnswer(ExpansionFailure::timeout), leafAnswer()};
  const std::shared_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(2));
  EXPECT_EQ(lineOf(engine->progress().progress()), "waiting '' #1 nodes=0 expanded=0 pending=0");
  EXPECT_EQ(engine->progress().progress().projectName, "shop");
  const RunOutcome outcome = awaitTask(engine->start());
  ASSERT_EQ(outcome.state, AnalysisRunState::finished);

  // The root's answer turns one node into three and leaves two pending. T1's timeout keeps pending
  // at 2 and sends it behind T2, so T2 is done first and T1 returns as attempt 2. A leaf lowers
  // pending but does not raise expanded.
  const QStringList golden = {
      "started '' #1 nodes=1 expanded=0 pending=1",
      "digest '' #1 nodes=1 expanded=0 pending=1",
      "surveyed '' #1 nodes=1 expanded=0 pending=1",
      "expanding 'shop — Architecture' #1 nodes=1 expanded=0 pending=1",
      "expanding 'shop — Architecture' #1 nodes=3 expanded=1 pending=2",
      "expanding 'T1' #1 nodes=3 expanded=1 pending=2",
      "expanding 'T1' #1 nodes=3 expanded=1 pending=2",
      "expanding 'T2' #1 nodes=3 expanded=1 pending=2",
      "expanding 'T2' #1 nodes=3 expanded=1 pending=1",
      "expanding 'T1' #2 nodes=3 expanded=1 pending=1",
      "expanding 'T1' #2 nodes=3 expanded=1 pending=0",
      "ended 'T1' #2 nodes=3 expanded=1 pending=0 -> finished complete",
  };
  // Compares the complete list, so an additional or repeated publication fails as surely as a
  // missing one.
  EXPECT_EQ(lines, golden);
  const AnalysisProgress& ended = engine->progress().progress();
  ASSERT_TRUE(ended.startedAt && ended.endedAt);
  EXPECT_LE(*ended.startedAt, *ended.endedAt);
  EXPECT_FALSE(ended.failureMessage) << "a finished run has no failure text";
  settleIndexPass(*engine);
}

TEST_F(RunProgressTest, AFailedMapWriteEndsWithTheMapSentenceAndTheRunsOwnFailureOtherwise) {
  {
    SCOPED_TRACE("a map write that fails");
    script->answers["root"] = {childrenAnswer("a", 2)};
    script->answers["a.1"] = {childrenAnswer("a.1", 2)};
    // By the time a.1 is asked, the root's children are already stored. The trigger therefore lets
    // the first write through and makes the one for a.1 abort.
    script->meanwhile = [&](const QString& key) {
      if (key == "a.1") db().execute("CREATE TRIGGER refuse BEFORE INSERT ON ai_contributions BEGIN SELECT RAISE(ABORT, 'refused'); END");
    };
    const std::shared_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3));
    awaitTask(engine->start());
    EXPECT_EQ(engine->progress().progress().failureMessage, "The map could not be updated. What was built so far is kept.");
    settleIndexPass(*engine);
    // The next block writes to the same database, so the trigger has to go first.
    db().execute("DROP TRIGGER refuse");
  }
  {
    SCOPED_TRACE("a model that keeps failing");
    script = std::make_shared<Script>();
    script->answers["root"] = {failedAnswer(ExpansionFailure::error)};
    AnalysisLimits limits = limitsOf(2);
    // One hard failure is enough to end the run, so the root's single error answer decides the
    // outcome.
    limits.maxHardFailuresInARow = 1;
    const std::shared_ptr<AnalysisRunEngine> engine =
        engineOf(limits, [](AnalysisEngineSetup& setup) { setup.request.runId = "run-2"; });
    awaitTask(engine->start());
    ASSERT_EQ(engine->progress().progress().outcome->state, AnalysisRunState::failed);
    // This text comes from the failureSentence callback in the setup, while a failed map write
    // brings its own sentence.
    EXPECT_EQ(engine->progress().progress().failureMessage, "The model or its server stopped answering.");
    settleIndexPass(*engine);
  }
}

TEST(AnalysisProgressNotifierTest, AStopIsAskedOnceAndNothingMovesOnceEndedOrDisposed) {
  int stops = 0;
  int cancels = 0;
  // The callbacks only count, so the test sees how often a request to stop or cancel is passed on.
  AnalysisProgressNotifier notifier("shop", "qwen3:8b", {.stopRun = [&] { ++stops; }, .cancelIndexing = [&] { ++cancels; }});
  int published = 0;
  notifier.addListener([&](const AnalysisProgress&) { ++published; });
  notifier.handle(RunEvent{.kind = RunEvent::Kind::runStarted, .resumed = true});
  notifier.stop();
  notifier.stop();
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(notifier.progress().stopping);
  EXPECT_TRUE(notifier.progress().resumed);
  notifier.skipIndexing();
  EXPECT_EQ(cancels, 0) << "nothing is being indexed yet";

  notifier.handle(RunEvent{.kind = RunEvent::Kind::runEnded, .outcome = RunOutcome{.state = AnalysisRunState::stopped}});
  EXPECT_FALSE(notifier.progress().stopping) << "the end clears stopping";
  notifier.stop();
  EXPECT_EQ(stops, 1) << "an ended run is not stopped again";
  // Remembers the count so that a publication without any visible change would be noticed too.
  const int afterEnd = published;
  notifier.handle(RunEvent{.kind = RunEvent::Kind::runStarted});
  EXPECT_EQ(published, afterEnd) << "events after the end change nothing";
  EXPECT_EQ(notifier.progress().phase, AnalysisPanelPhase::ended);

  // Indexing comes after the run, so its progress is still accepted in the ended phase where run
  // events are ignored.
  notifier.indexingProgress(2, 5);
  EXPECT_TRUE(notifier.progress().indexing);
  notifier.skipIndexing();
  // The first skip clears indexing at once, without waiting for the pass to report back, so the
  // second finds nothing to cancel.
  notifier.skipIndexing();
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(notifier.progress().indexing);
  EXPECT_TRUE(notifier.progress().indexUnfinished);

  // After this even indexing reports are dropped, unlike after the end of a run.
  notifier.dispose();
  const int afterDispose = published;
  notifier.indexingProgress(3, 5);
  notifier.indexingEnded(false, true);
  notifier.stop();
  EXPECT_EQ(published, afterDispose) << "a disposed notifier publishes nothing";
}

TEST(AnalysisProgressNotifierTest, AListenerMayRemoveItselfAndAddAnotherWhileItIsTold) {
  AnalysisProgressNotifier notifier("shop", "qwen3:8b", {});
  QStringList told;
  // Declared before the listener because the lambda refers to it. The id is assigned before any
  // event arrives, so it is valid when the listener removes itself.
  int first = 0;
  first = notifier.addListener([&](const AnalysisProgress&) {
    told << "first";
    notifier.removeListener(first);
    notifier.addListener([&](const AnalysisProgress&) { told << "added"; });
  });
  notifier.handle(RunEvent{.kind = RunEvent::Kind::runStarted});
  notifier.handle(RunEvent{.kind = RunEvent::Kind::digestStarted});
  // The first event reaches "first" and then the listener it adds, and the second event reaches
  // only the added one. The notifier must therefore cope with its list changing while it goes
  // through it.
  EXPECT_EQ(told, QStringList({"first", "added", "added"})) << "a listener added while told hears the same value";
}

TEST(UnexploredFoldersTest, FoldersOfFiveSourceFilesBesideReachedOnesAreListedLargestFirst) {
  // Each number counts the files directly in that folder, and totals include subfolders: src has 2
  // + 6 + 7 + 4 + 5 = 24 and src/cart 6 + 7 = 13. Backslashes count as separators, and the 3 files
  // in the project's top folder are never listed.
  const std::map<QString, int> counts{{"", 3},          {"src", 2},          {"src/cart", 6},   {"src/cart/deep", 7},
                                      {"src/pay", 4},   {"docs", 9},         {"tools/gen", 5},  {"src\\web", 5},
                                      {"lib/a", 3},     {"lib/b", 3}};
  // Evidence in src/main.cpp opens up src: cart with 13 and web with 5 are listed, while pay with
  // 4 falls short. Evidence in src/cart then exposes only its own child deep with 7. Folder lib
  // qualifies with 3 + 3 = 6 while unreached, but once lib/a is reached, lib/b with 3 is too small
  // to appear. Equal totals are expected in path order.
  const struct {
    const char* name;
    QStringList evidence;
    QStringList listed;
  } cases[] = {
      {"nothing reached: only top-level folders", {}, {"src: 24", "docs: 9", "lib: 6", "tools: 5"}},
      {"a reached folder lists its unreached children of 5 or more",
       {"src/main.cpp"},
       {"src/cart: 13", "docs: 9", "lib: 6", "src/web: 5", "tools: 5"}},
      {"a folder under an unreached folder is not listed, only that folder",
       {"src/cart/cart.cpp", "./docs/", "lib\\a\\x.h", "tools/gen/g.py"},
       {"src/cart/deep: 7", "src/web: 5"}},
      {"a path with '..' reaches nothing", {"src/../docs/x.md"}, {"src: 24", "docs: 9", "lib: 6", "tools: 5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList listed;
    for (const UnexploredFolder& folder : unexploredFolders(c.evidence, counts))
      listed << folder.path + ": " + QString::number(folder.sourceFiles);
    EXPECT_EQ(listed, c.listed);
  }
}

TEST_F(RunProgressTest, AFinishedRunJournalsItsUnexploredFoldersOnceAndAStoppedOneNever) {
  const auto withSurvey = [](AnalysisEngineSetup& setup) {
    // Only docs, with 6 files, reaches the minimum of five; src totals 2 and must stay out of the
    // journal.
    setup.sourceFilesByFolder = [] { return std::map<QString, int>{{"src/a", 2}, {"docs", 6}}; };
  };
  script->answers["root"] = {childrenAnswer("a", 2)};
  const std::shared_ptr<AnalysisRunEngine> finished = engineOf(limitsOf(2), withSurvey);
  const RunOutcome outcome = awaitTask(finished->start());
  ASSERT_EQ(outcome.unexplored.size(), 1);
  EXPECT_EQ(outcome.unexplored.first().path, "docs");
  EXPECT_EQ(eventKinds().count("unexplored"), 1);
  const QList<AnalysisRunEvent> events = journal.eventsOf("run-1");
  const auto stored = std::find_if(events.cbegin(), events.cend(), [](const AnalysisRunEvent& e) { return e.kind == "unexplored"; });
  // The stored payload is compared as text, so names, nesting and key order are all fixed by this
  // check.
  EXPECT_EQ(stored->payload.dump(), R"({"folders":[{"path":"docs","sourceFiles":6}]})");
  settleIndexPass(*finished);

  script = std::make_shared<Script>();
  script->answers["root"] = {childrenAnswer("a", 2)};
  // The run is stopped when a.1 is asked, after the root has been expanded, so it ends with work
  // done but not finished.
  script->stopOnAsking = {"a.1"};
  const std::shared_ptr<AnalysisRunEngine> stopped = engineOf(limitsOf(2), [&](AnalysisEngineSetup& setup) {
    withSurvey(setup);
    setup.request.runId = "run-2";
  });
  const RunOutcome stoppedOutcome = awaitTask(stopped->start());
  EXPECT_NE(stoppedOutcome.state, AnalysisRunState::finished);
  EXPECT_TRUE(stoppedOutcome.unexplored.isEmpty());
  QStringList kinds;
  for (const AnalysisRunEvent& event : journal.eventsOf("run-2")) kinds << event.kind;
  EXPECT_FALSE(kinds.contains("unexplored"));
  settleIndexPass(*stopped);
}

TEST_F(RunProgressTest, TheRunHoldsTheMapsAnnouncementsAndLetsTheEndThrough) {
  script->answers["root"] = {childrenAnswer("a", 3)};
  script->answers["a.1"] = {childrenAnswer("a.1", 1)};
  script->answers["a.2"] = {childrenAnswer("a.2", 1)};
  QSignalSpy changed(&documents, &MapDocumentProvider::changed);
  document("c");
  // Starts at -1 so that a run which never asks for a.3 cannot pass as having shown nothing.
  int shownDuringRun = -1;
  script->meanwhile = [&](const QString& key) {
    // When a.3 is asked, the root, a.1 and a.2 have been written, yet only the first of these
    // writes may have been announced.
    if (key == "a.3") shownDuringRun = int(changed.count());
  };
  const std::shared_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3));
  awaitTask(engine->start());
  EXPECT_EQ(shownDuringRun, 1) << "the root's write refreshed at once; later writes waited for the interval";
  // The manual timer is never fired by this test, so the second announcement can only come from
  // the end of the run.
  EXPECT_EQ(timer->lastWait, 250ms);
  EXPECT_EQ(changed.count(), 2) << "the end lets what waited through, once";
  EXPECT_FALSE(timer->running) << "the throttle closed at the end";
  changed.clear();
  document("c");
  // A direct write after the run must be announced immediately, showing that nothing is held back
  // any more.
  store.updateNodes("c", {{"R", [] {
                             schema::NodesCompanion c;
                             c.nodeText = QStringLiteral("After");
                             return c;
                           }()}});
  EXPECT_EQ(changed.count(), 1) << "the hold ended with the session";
  settleIndexPass(*engine);
}

// The index pass, on an indexer the test scripts: three nodes, the progress told before each.
struct ScriptedIndexer {
  // The count is fixed before the pass starts, and calls tells whether an engine started more than
  // one pass.
  int nodes = 3;
  std::function<void(int done)> meanwhile;
  int calls = 0;

  decltype(AnalysisEngineSetup::indexMap) indexMap() {
    // The lambda points back to this indexer, so it must outlive the pass. It also means that
    // meanwhile may be set after the engine has been built.
    return [this](QString, IndexProgress progress, IndexCancelCheck cancelled) { return run(std::move(progress), std::move(cancelled)); };
  }
  // Both callbacks are taken by value because the coroutine suspends, and references to the
  // caller's objects might no longer be valid when it resumes.
  QCoro::Task<AnalysisIndexResult> run(IndexProgress progress, IndexCancelCheck cancelled) {
    ++calls;
    progress(0, nodes);
    for (int done = 0; done < nodes; ++done) {
      QTimer tick;
      tick.setSingleShot(true);
      tick.start(1ms);
      // Waiting on a timer hands control back to the event loop before each node, as a real pass
      // doing slow work would.
      co_await tick;
      // Cancellation is noticed only here, before the next node. If it is asked for during
      // meanwhile(2), progress(2, 3) is still reported and the pass then returns with 2 of 3 done.
      if (cancelled()) co_return AnalysisIndexResult{AnalysisIndexEnd::skipped, done, nodes};
      if (meanwhile) meanwhile(done + 1);
      progress(done + 1, nodes);
    }
    co_return AnalysisIndexResult{AnalysisIndexEnd::done, nodes, nodes};
  }
};

TEST_F(RunProgressTest, TheIndexPassShowsItsProgressAndASkipOrACloseLeavesTheRest) {
  // In the closed case the last line stays at 1/3, because the close happens before 2/3 is
  // reported and nothing is published after it. A skip instead publishes one more line, marked
  // not-indexed, and the late 2/3 is ignored.
  const struct {
    const char* name;
    int stopAt;  // 0: never
    bool close;
    QString last;
  } cases[] = {
      {"indexed to the end", 0, false, "ended 'shop — Architecture' #1 nodes=1 expanded=0 pending=0 -> finished complete"},
      {"skipped at the second node", 2, false, "ended 'shop — Architecture' #1 nodes=1 expanded=0 pending=0 -> finished complete not-indexed"},
      {"closed at the second node", 2, true, "ended 'shop — Architecture' #1 nodes=1 expanded=0 pending=0 -> finished complete indexing 1/3"},
  };
  // Counts across the cases so that each run gets a different id in the shared journal.
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    // Declared before the engine, which keeps a callback into it.
    ScriptedIndexer indexer;
    std::shared_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(1), [&](AnalysisEngineSetup& setup) {
      setup.request.runId = QString("run-%1").arg(++run);
      setup.indexMap = indexer.indexMap();
    });
    // Set only now because it needs the finished engine; the pass does not begin until start has
    // been called.
    indexer.meanwhile = [&](int done) {
      if (done != c.stopAt) return;
      if (c.close) {
        closeAnalysisEngine(engine.get());
      } else {
        engine->progress().skipIndexing();
      }
    };
    awaitTask(engine->start());
    settleIndexPass(*engine);
    EXPECT_EQ(indexer.calls, 1);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), c.last);
    // The full count is published once as 3/3, and the closing line then repeats the same state
    // without the indexing part.
    if (c.stopAt == 0) EXPECT_TRUE(lines.contains(lines.last() + " indexing 3/3")) << lines.join("\n").toStdString();
  }
}

TEST_F(RunProgressTest, ASessionRunsOnceForEveryCallerAndRecordsThePaceOfItsTimedRequests) {
  SealedSettings settings;
  ExpansionOutcome timed = childrenAnswer("a", 1);
  // Only the root's answer carries a time, so the recorded pace can be traced to this single
  // value.
  timed.stats.elapsed = 4'000ms;
  script->answers["root"] = {timed};
  const std::shared_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(2));
  AiSettings ai;
  ai.providerId = "ollama";
  ai.model = "qwen3:8b";
  // Closing without an engine is allowed and does nothing.
  closeAnalysisEngine(nullptr);
  // Starts as true so that the check also fails if the root is never asked and the callback does
  // not run.
  bool closedWhileRunning = true;
  script->meanwhile = [&](const QString& key) {
    if (key != "root") return;
    closeAnalysisEngine(engine.get());
    closedWhileRunning = engine->closing();
  };
  // Both tasks are created before either is awaited, so the second caller joins a session that
  // already exists and receives the same outcome.
  QCoro::Task<RunOutcome> first = runAnalysisSession(engine, settings.tracked, ai);
  QCoro::Task<RunOutcome> second = runAnalysisSession(engine, settings.tracked, ai);
  const RunOutcome a = awaitTask(std::move(first));
  const RunOutcome b = awaitTask(std::move(second));
  EXPECT_FALSE(closedWhileRunning) << "a running session is left alone";
  EXPECT_EQ(a.allKeys, b.allKeys);
  EXPECT_EQ(script->asked.count("root"), 1) << "one session";
  // The pace is stored under provider and model joined by '|', so each pair has its own record.
  const std::optional<PaceRecord> pace = PaceRecord::fromJson(settings.map()["code_analysis_pace"]["ollama|qwen3:8b"]);
  ASSERT_TRUE(pace);
  EXPECT_EQ(pace->samples, 1) << "the timed request counts once, the untimed digest and leaf not at all";
  // One sample of 4'000 ms gives 4.0 seconds.
  EXPECT_DOUBLE_EQ(pace->seconds, 4.0);
  settleIndexPass(*engine);
  // The same call that had no effect during the run now closes the engine, since the session has
  // ended and its index pass is done.
  closeAnalysisEngine(engine.get());
  EXPECT_TRUE(engine->closing()) << "an ended session closes";
}

} // namespace
} // namespace corvane::test
