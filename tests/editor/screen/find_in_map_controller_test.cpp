/*
 * Drives FindInMapController with scripted searches that wait at gates, so that each test decides
 * when a run may go on. A run moves through preparing, indexing and ranking, writing each step to
 * the controller's state and the indexing to a shared progress notifier, and ends with results, a
 * message or an error. A newer run, a cancel, a clear or a release makes the older run stale, and
 * its late reports must then change nothing. The fixture keeps each state the controller
 * announces, which lets a test check the steps in between and the absence of later writes. Two
 * tests go through FindInMapControllers, which holds one controller for each pair of map and
 * sheet.
 */
#include "scripted_search.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include "app/log/log.h"
#include "articles/search/embedding_progress.h"
#include "articles/search/text_match_search.h"
#include "editor/screen/find_in_map_controllers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using Script = ScriptedSearch::Script;

class FindInMapControllerTest : public ::testing::Test {
 protected:
  std::shared_ptr<FindInMapController> makeController() {
    // The search gets a pointer to the script table and not a copy, so a test can add or replace
    // scripts after the controller exists.
    auto made = std::make_shared<FindInMapController>(
        QStringLiteral("map"), QStringLiteral("sheet"), std::make_unique<ScriptedSearch>(&scripts),
        [](const QString&, const QString&) { return QList<MapNode>{}; }, progress);
    // The lambda holds a raw pointer on purpose. The connection belongs to the controller, so a
    // shared pointer captured here would make the controller keep itself alive.
    QObject::connect(made.get(), &FindInMapController::stateChanged,
                     [this, raw = made.get()] { seen.append(raw->state()); });
    return made;
  }
  // Runs a search that answers at once.
  void searchNow(const QString& query, const QStringList& ranked, bool keepSelection = false) {
    // Scripts are filed without outer blanks, as a run with " trees " finds the script "trees".
    // Filing again under the same query replaces the old answer, which lets one query give
    // different results in turn.
    scripts[query.trimmed()] = Script{ranked};
    awaitTask(controller->run(query, keepSelection));
  }
  // Lists the messages in order and leaves out repeats. States without a message are skipped and
  // don't break a repeat: m, none, m, n gives m, n.
  QStringList messagesSeen() const {
    QStringList messages;
    for (const FindInMapState& state : seen)
      if (state.message && (messages.isEmpty() || messages.last() != *state.message)) messages.append(*state.message);
    return messages;
  }

  // The order of these fields matters. The controller is built by an initializer that uses the
  // three above it, and members are destroyed in reverse, so it is also let go before them.
  QHash<QString, Script> scripts;
  EmbeddingProgressNotifier progress;
  QList<FindInMapState> seen;
  std::shared_ptr<FindInMapController> controller = makeController();
};

TEST_F(FindInMapControllerTest, ARunReportsItsStepsAndEndsWithTheRankedResultsSelectingTheFirst) {
  CoroutineWaiters gate;
  // Two nodes to index, with a wait at the gate for each of them. The run therefore needs two
  // wakes before it can rank.
  scripts[QStringLiteral("trees")] = Script{{"a", "b"}, 2, &gate};
  // The call returns when the run reaches the gate for the first time, so the checks below see it
  // before any node is done.
  QCoro::Task<> task = controller->run(QStringLiteral(" trees "));
  EXPECT_TRUE(controller->state().searching);
  EXPECT_TRUE(controller->state().indexing);
  EXPECT_EQ(controller->state().query, QStringLiteral(" trees ")); // as typed
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::preparing);
  gate.wakeAll();
  // One of two nodes is done after the first wake, hence 0.5.
  EXPECT_EQ(controller->state().progress, 0.5);
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::indexing);
  gate.wakeAll();
  awaitTask(std::move(task));

  EXPECT_EQ(messagesSeen(), (QStringList{"Preparing semantic index (scripted-model)...", "Indexing nodes 0/2...",
                                         "Indexing nodes 1/2 (50%)", "Indexing nodes 2/2 (100%)",
                                         "Semantic index updated", "Ranking results..."}));
  // The expected state names three fields and leaves the rest at their defaults, so a message or a
  // busy flag left over from the run would show up here.
  EXPECT_EQ(controller->state(), (FindInMapState{.query = " trees ", .results = {"a", "b"}, .selectedIndex = 0}));
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::done);

  // Nothing to index: the embedding progress is left idle.
  searchNow(QStringLiteral("none"), {});
  EXPECT_EQ(controller->state().message, QStringLiteral("No semantic matches"));
  EXPECT_FALSE(controller->state().selectedIndex);
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::idle);
}

// Three runs overlap, and the one started last finishes first. One older run waits while ranking
// and the other while indexing, so both kinds of late report are tried.
TEST_F(FindInMapControllerTest, AnEarlierRunThatFinishesAfterANewerOneNeverWritesTheState) {
  CoroutineWaiters slowGate, indexGate, fastGate;
  scripts[QStringLiteral("slow")] = Script{{"old"}, 0, nullptr, &slowGate};
  scripts[QStringLiteral("indexing")] = Script{{"mid"}, 3, &indexGate};
  scripts[QStringLiteral("fast")] = Script{{"new1", "new2"}, 0, nullptr, &fastGate};
  QCoro::Task<> slow = controller->run(QStringLiteral("slow"));
  QCoro::Task<> indexing = controller->run(QStringLiteral("indexing"));
  QCoro::Task<> fast = controller->run(QStringLiteral("fast"));
  fastGate.wakeAll();
  awaitTask(std::move(fast));
  const FindInMapState fastState = controller->state();
  ASSERT_EQ(fastState.results, (QStringList{"new1", "new2"}));
  // The final state could match even if a late write had been undone by another one, so the number
  // of announced states is compared as well.
  const qsizetype writes = seen.size();

  slowGate.wakeAll();
  indexGate.wakeAll(); // a superseded run's index reports are dropped too
  // The superseded run has three nodes to index and needs a wake for each, or it would not reach
  // its end and could not be awaited.
  indexGate.wakeAll();
  indexGate.wakeAll();
  awaitTask(std::move(slow));
  awaitTask(std::move(indexing));
  EXPECT_EQ(controller->state(), fastState);
  EXPECT_EQ(seen.size(), writes);
}

TEST_F(FindInMapControllerTest, SubmittingTheSameQueryStepsAndADifferentOneSearches) {
  QList<MapNode> nodes;
  for (const char* text : {"Oak tree", "Pine tree", "River"}) {
    MapNode node;
    // The id is the text in lower case, "Oak tree" becoming "oak tree", so the expected results
    // below can be read without a lookup.
    node.id = QString::fromLatin1(text).toLower();
    node.text = QLatin1String(text);
    nodes.append(node);
  }
  EmbeddingProgressNotifier appProgress;
  FindInMapControllers registry([](const QString&, const QString&) { return std::make_unique<TextMatchSearch>(); },
                                [&](const QString&, const QString&) { return nodes; }, appProgress);
  FindInMapController& find = registry.controller(QStringLiteral("map"), QStringLiteral("sheet"));
  EXPECT_EQ(&registry.controller(QStringLiteral("map"), QStringLiteral("sheet")), &find);

  find.submit(QStringLiteral("tree"));
  // submit hands back no task, so the test has to wait for the state to change.
  ASSERT_TRUE(waitUntil([&] { return find.state().hasResults(); }));
  EXPECT_EQ(find.state().results, (QStringList{"oak tree", "pine tree"}));
  EXPECT_EQ(find.state().selectedIndex, 0);
  const int generation = find.generation();
  // The blanks around the word don't make it a new query. It equals the finished search, so the
  // selection moves from 0 to 1.
  find.submit(QStringLiteral(" tree "));
  EXPECT_EQ(find.state().selectedIndex, 1);
  EXPECT_EQ(find.generation(), generation); // stepped, no new run
  find.submit(QStringLiteral("river"));
  // The query is part of the condition because the results of "tree" are still there: waiting for
  // results alone could end before the new search has answered.
  ASSERT_TRUE(waitUntil([&] { return find.state().query == QLatin1String("river") && !find.state().busy(); }));
  EXPECT_EQ(find.state().results, QStringList{"river"});
  EXPECT_EQ(find.state().selectedIndex, 0);
}

TEST_F(FindInMapControllerTest, NextAndPreviousWrapAndStartFromTheEndsWithoutASelection) {
  // Brings the controller to a given selection before each case.
  const auto selectFrom = [&](std::optional<int> index) {
    if (index) {
      searchNow(QStringLiteral("q"), {"a", "b", "c"});
      // A search without a kept selection starts at index 0, so index 2 takes two steps.
      for (int i = 0; i < *index; ++i) controller->next();
    } else {
      // Kept selection of a node that is not among the new results: none.
      searchNow(QStringLiteral("x"), {"z"});
      searchNow(QStringLiteral("q"), {"a", "b", "c"}, true);
    }
    ASSERT_EQ(controller->state().selectedIndex, index);
  };
  // From index 2 of three results, forward wraps to 0; from 0, backward wraps to 2. Without a
  // selection, forward enters at the first result and backward at the last.
  const struct {
    std::optional<int> from;
    bool forward;
    int expected;
  } cases[] = {{std::nullopt, true, 0},  {0, true, 1},  {2, true, 0},
               {std::nullopt, false, 2}, {0, false, 2}, {2, false, 1}};
  for (const auto& c : cases) {
    selectFrom(c.from);
    c.forward ? controller->next() : controller->previous();
    EXPECT_EQ(controller->state().selectedIndex, c.expected) << c.from.value_or(-1) << c.forward;
  }
  // With no results both do nothing.
  searchNow(QStringLiteral("empty"), {});
  controller->next();
  controller->previous();
  EXPECT_FALSE(controller->state().selectedIndex);
}

// The selection is tied to the node and not to its position. In the last search, index 1 is still
// in range but now holds "c", and the selection is expected to be empty.
TEST_F(FindInMapControllerTest, KeepSelectionFollowsTheSelectedNodeIntoTheNewResults) {
  searchNow(QStringLiteral("q"), {"a", "b", "c"});
  controller->next(); // b
  searchNow(QStringLiteral("q"), {"c", "b"}, true);
  EXPECT_EQ(controller->state().selectedResult(), QStringLiteral("b"));
  EXPECT_EQ(controller->state().selectedIndex, 1);
  searchNow(QStringLiteral("q"), {"a", "c"}, true);
  EXPECT_FALSE(controller->state().selectedIndex);
}

TEST_F(FindInMapControllerTest, ResultsMissingFromTheLayoutAreDroppedWithTheSelection) {
  searchNow(QStringLiteral("q"), {"a", "b", "c"});
  controller->next(); // b
  const qsizetype writes = seen.size();
  controller->dropUnpositionedResults([](const QString&) { return true; });
  EXPECT_EQ(seen.size(), writes); // nothing dropped, nothing written

  // The selected result is the one that goes missing. The others keep their order, and the
  // selection is not moved to a neighbour.
  controller->dropUnpositionedResults([](const QString& id) { return id != QLatin1String("b"); });
  EXPECT_EQ(controller->state().results, (QStringList{"a", "c"}));
  EXPECT_FALSE(controller->state().selectedIndex); // the user did not pick "a"
  EXPECT_EQ(controller->state().query, QStringLiteral("q"));
}

// Covers a cancel in each of the two long phases, ranking and indexing, and then one with nothing
// running.
TEST_F(FindInMapControllerTest, CancelKeepsTheResultsShowsCanceledAndStopsTheIndexing) {
  searchNow(QStringLiteral("first"), {"a", "b"});
  controller->next();
  CoroutineWaiters rankGate;
  // With no nodes to index the run goes straight to ranking and waits there.
  scripts[QStringLiteral("second")] = Script{{"z"}, 0, nullptr, &rankGate};
  QCoro::Task<> ranking = controller->run(QStringLiteral("second"));
  ASSERT_EQ(controller->state().message, QStringLiteral("Ranking results..."));
  controller->cancel();
  EXPECT_TRUE(controller->cancelled());
  EXPECT_EQ(controller->state().message, QStringLiteral("Operation canceled"));
  EXPECT_FALSE(controller->state().busy());
  // Starting a run doesn't throw away the earlier results, so after the cancel both they and the
  // selection made with next are still in place.
  EXPECT_EQ(controller->state().results, (QStringList{"a", "b"}));
  EXPECT_EQ(controller->state().selectedIndex, 1);
  // The cancelled run now gets its answer "z", which has to be dropped.
  rankGate.wakeAll();
  awaitTask(std::move(ranking));
  EXPECT_EQ(controller->state().results, (QStringList{"a", "b"}));

  CoroutineWaiters indexGate;
  scripts[QStringLiteral("third")] = Script{{"y"}, 5, &indexGate};
  QCoro::Task<> indexing = controller->run(QStringLiteral("third"));
  // One wake finishes one of the five nodes, which is the count expected after the cancel.
  indexGate.wakeAll();
  ASSERT_EQ(progress.value().phase, EmbeddingTaskPhase::indexing);
  controller->cancel();
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::canceled);
  EXPECT_EQ(controller->state().message, QStringLiteral("Operation canceled"));
  EXPECT_EQ(controller->state().done, 1); // the count reached stays for the status
  // One of the five waits is used up, so four wakes let the cancelled run reach its end before it
  // is awaited.
  for (int rest = 0; rest < 4; ++rest) indexGate.wakeAll();
  awaitTask(std::move(indexing));
  EXPECT_EQ(controller->state().message, QStringLiteral("Operation canceled"));

  // Cancelling an idle search changes nothing but the generation.
  const FindInMapState before = controller->state();
  const int generation = controller->generation();
  // The generation goes up even without a run to stop. The state still has the message from the
  // earlier cancel and keeps it.
  controller->cancel();
  EXPECT_EQ(controller->state(), before);
  EXPECT_EQ(controller->generation(), generation + 1);
}

TEST_F(FindInMapControllerTest, ABlankQueryAndClearResetToTheEmptyState) {
  // Each pass searches first, so there is a result and a selection to clear away. A query of
  // blanks must end in the same state as clear.
  for (const bool viaClear : {false, true}) {
    searchNow(QStringLiteral("q"), {"a"});
    if (viaClear)
      controller->clear();
    else
      awaitTask(controller->run(QStringLiteral(" \t ")));
    EXPECT_EQ(controller->state(), FindInMapState{}) << viaClear;
  }
  // Clearing a running search stops it before it can write.
  CoroutineWaiters gate;
  scripts[QStringLiteral("late")] = Script{{"x"}, 0, nullptr, &gate};
  QCoro::Task<> late = controller->run(QStringLiteral("late"));
  // The run is still waiting to rank. When it is let go, its result "x" must not bring the cleared
  // state back to life.
  controller->clear();
  gate.wakeAll();
  awaitTask(std::move(late));
  EXPECT_EQ(controller->state(), FindInMapState{});
}

// A failure in the current run reaches the user and is logged as an error. A failure in a run that
// has been superseded leaves the state alone and is logged as a warning.
TEST_F(FindInMapControllerTest, FailuresShowTheirTextAndAreLoggedAbandonedOnesOnlyAsWarnings) {
  QTemporaryDir logs;
  const QString logPath = logs.filePath(QStringLiteral("find.log"));
  ASSERT_TRUE(Log::openSink(logPath));
  searchNow(QStringLiteral("good"), {"a"});
  // The two nodes have no gate, so indexing runs through before the search fails. That is why the
  // embedding progress ends in the error phase too.
  scripts[QStringLiteral("bad")] = Script{{}, 2, nullptr, nullptr, QStringLiteral("the model went away")};
  awaitTask(controller->run(QStringLiteral("bad")));
  EXPECT_EQ(controller->state().error, QStringLiteral("Semantic search failed: StateError: the model went away"));
  EXPECT_FALSE(controller->state().message);
  EXPECT_FALSE(controller->state().busy());
  EXPECT_EQ(controller->state().results, QStringList{"a"}); // the previous results stay
  EXPECT_EQ(progress.value().phase, EmbeddingTaskPhase::error);

  // The next run clears the error as it starts.
  CoroutineWaiters gate;
  scripts[QStringLiteral("abandoned")] = Script{{}, 0, nullptr, &gate, QStringLiteral("late failure")};
  QCoro::Task<> abandoned = controller->run(QStringLiteral("abandoned"));
  EXPECT_FALSE(controller->state().error);
  // Supersedes the waiting run and sets a new result. The gate is opened after that, so the old
  // run fails when it no longer counts.
  searchNow(QStringLiteral("good"), {"b"});
  gate.wakeAll();
  awaitTask(std::move(abandoned));
  EXPECT_FALSE(controller->state().error);
  EXPECT_EQ(controller->state().results, QStringList{"b"});

  // The flush comes before the read, so that the lines logged so far are in the file.
  Log::flush();
  QFile file(logPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(file.readAll());
  EXPECT_EQ(log.count(QStringLiteral("E [search] semantic search failed err=")), 1) << log.toStdString();
  EXPECT_EQ(log.count(QStringLiteral("W [search] an abandoned semantic search stopped err=")), 1) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("went away"))); // failure texts stay out of the log
}

// Releasing a map drops its controllers from the registry, but a run in progress keeps its own
// controller alive until it ends.
TEST_F(FindInMapControllerTest, ReleasingThePairStopsItsRunningSearchSilently) {
  QHash<QString, Script>* scriptsOfTest = &scripts;
  FindInMapControllers registry(
      [scriptsOfTest](const QString&, const QString&) { return std::make_unique<ScriptedSearch>(scriptsOfTest); },
      [](const QString&, const QString&) { return QList<MapNode>{}; }, progress);
  FindInMapController& find = registry.controller(QStringLiteral("m"), QStringLiteral("s"));
  // One neighbour shares the map and the other shares the sheet name. Releasing "m" must take the
  // first and leave the second.
  registry.controller(QStringLiteral("m"), QStringLiteral("other"));
  registry.controller(QStringLiteral("n"), QStringLiteral("s"));
  CoroutineWaiters gate;
  scripts[QStringLiteral("q")] = Script{{"a"}, 0, nullptr, &gate};
  QCoro::Task<> running = find.run(QStringLiteral("q"));
  // A QPointer turns null when its object is destroyed. The reference above can't show that and
  // must not be used once the run has ended.
  const QPointer<FindInMapController> watched(&find);
  int writes = 0;
  // Connected after the run has started, so the states written at its start are not counted.
  QObject::connect(&find, &FindInMapController::stateChanged, [&] { ++writes; });

  registry.releaseMap(QStringLiteral("m"));
  EXPECT_FALSE(registry.existing(QStringLiteral("m"), QStringLiteral("s")));
  EXPECT_FALSE(registry.existing(QStringLiteral("m"), QStringLiteral("other")));
  EXPECT_TRUE(registry.existing(QStringLiteral("n"), QStringLiteral("s")));
  ASSERT_TRUE(watched); // the waiting run still holds it
  EXPECT_TRUE(watched->disposed());
  gate.wakeAll();
  // The run held the last reference, so finishing it also destroys the controller.
  awaitTask(std::move(running));
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(watched);                                                                  // gone with its last run
  EXPECT_FALSE(registry.controller(QStringLiteral("m"), QStringLiteral("s")).disposed()); // a fresh one on next use
}

} // namespace
} // namespace corvane::test
