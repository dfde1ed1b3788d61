/*
 * Tests the run loop on its own: which nodes it asks and in what order, when it stops, and what it
 * journals. Requests, digests, reuse and map checks are hooks answered from a shared script, and
 * the write hook just notes the key, so no map nodes are written while the journal rows are real.
 * runWith builds a fresh loop over the fixture's writer, runs it to its end and returns the
 * outcome. Calling it again with the same run id is how a test takes up a stored run. The reuse
 * and map hooks are copied when a loop is built, so they must be set before that.
 */
#include "analysis/engine/run/analysis_run_loop.h"

#include "app/log/errors.h"
#include "journal_fixture.h"
#include "run_names.h"
#include "scripted_answers.h"

#include <QCoroSignal>
#include <QRegularExpression>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane::test {
namespace {

// Shared by the runs of a test, so a second run finds the stored row of r1 and can compare its
// target with this one.
const RunRequest kRequest{.runId = "r1", .rootPath = "/projects/shop", .mapId = "m1", .sheetId = "m1-s0", .lens = "architecture",
                          .modelId = "qwen3:8b", .rootKind = "system", .rootTitle = "shop — Architecture"};

class RunLoopTest : public JournalFixture {
 protected:
  // Declared in the fixture and not in loopOf because the loop works on it; a test that runs twice
  // uses the same writer for both runs.
  RunNodeWriter writer{store, journal, "r1", "m1", {.onMapGone = [] {}}};
  std::shared_ptr<Script> script = std::make_shared<Script>();
  QStringList written;  // keys of the outcomes handed to the engine
  QList<RunEvent::Kind> events;
  // Left empty unless a test sets it; without it the loop has nothing to reuse and asks.
  std::function<std::optional<ReuseMatch>(const ExpansionTarget&)> findReuse;
  std::function<bool(const QString&)> isStillOnMap;

  std::unique_ptr<AnalysisRunLoop> loopOf(const AnalysisLimits& limits) {
    RunLoopHooks hooks;
    // Shares ownership of the script, so what a test changes in it later is seen by the loop. The
    // fourth argument is not needed for a scripted answer.
    hooks.request = [s = script](ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString, QSet<QString> known) {
      return answer(s, std::move(target), std::move(stop), std::move(known));
    };
    hooks.digest = [s = script](ExpansionTarget, std::shared_ptr<CancelToken> stop) { return digestOf(s, std::move(stop)); };
    // Stands in for the engine's map write. A key in this list means that the loop handed over an
    // outcome for that node.
    hooks.writeOutcome = [this](NodeOutcome outcome) {
      written << outcome.target.key;
      return noWrite();
    };
    hooks.findReuse = findReuse;
    hooks.isStillOnMap = isStillOnMap;
    auto loop = std::make_unique<AnalysisRunLoop>(writer, limits, std::move(hooks));
    // Connected before the loop is returned, so the opening events are recorded as well.
    QObject::connect(loop.get(), &AnalysisRunLoop::eventOccurred, [this](const RunEvent& event) { events << event.kind; });
    return loop;
  }

  // The loop stays alive until the run has ended. The stop token is read from the script at each
  // call, so a test can replace it between two runs.
  RunOutcome runWith(const AnalysisLimits& limits) {
    const std::unique_ptr<AnalysisRunLoop> loop = loopOf(limits);
    return QCoro::waitFor(loop->run(kRequest, script->stop));
  }
};

// The root offers 12 children and 10 are kept; a.1 adds two and a.2 one. That makes 1 + 10 + 3 =
// 14 nodes, asked one level after the other, so a.1.1 has to wait until a.10 is done.
TEST_F(RunLoopTest, AFirstRunAsksTheDigestThenLevelByLevelAndJournalsEveryStep) {
  script->answers["root"] = {childrenAnswer("a", 12)};
  script->answers["a.1"] = {childrenAnswer("a.1", 2)};
  script->answers["a.2"] = {childrenAnswer("a.2", 1)};
  const RunOutcome outcome = runWith(limitsOf(3, 10));

  EXPECT_EQ(script->digests, 1);
  EXPECT_EQ(script->asked, QStringList({"root", "a.1", "a.2", "a.3", "a.4", "a.5", "a.6", "a.7", "a.8", "a.9", "a.10",
                                        "a.1.1", "a.1.2", "a.2.1"}));
  EXPECT_EQ(written, script->asked);
  EXPECT_EQ(outcome.state, AnalysisRunState::finished);
  EXPECT_FALSE(outcome.complete) << "the root's children were cut";
  EXPECT_EQ(outcome.truncatedKeys, QStringList({"root"}));
  // The deepest nodes, such as a.1.1, are at level 2, so the limit of 3 is not what ends the run.
  EXPECT_EQ(outcome.level, 2);
  // The digest counts 7 bytes and the three answers with children 100 each; the leaves add none.
  EXPECT_EQ(outcome.bytesRead, 7 + 300);
  EXPECT_EQ(outcome.digest, "A small project.");
  // The root knows every key of the run; a parent does not count its own children as taken.
  EXPECT_EQ(script->knownKeys.front(), QSet<QString>({"root"}));
  EXPECT_FALSE(script->knownKeys.at(1).contains("a.1.1"));

  QList<RunEvent::Kind> expected{RunEvent::Kind::runStarted, RunEvent::Kind::digestStarted, RunEvent::Kind::digestDone};
  // A node's start and end come next to each other: one request is finished before the following
  // one begins.
  for (qsizetype i = 0; i < script->asked.size(); ++i) expected << RunEvent::Kind::nodeStarted << RunEvent::Kind::nodeDone;
  expected << RunEvent::Kind::runEnded;
  EXPECT_EQ(events, expected);

  const std::optional<AnalysisRunSnapshot> stored = journal.readRun("r1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->run.state, AnalysisRunState::finished);
  EXPECT_FALSE(stored->run.complete);
  EXPECT_EQ(stored->run.digest, "A small project.");
  EXPECT_EQ(stored->run.bytesRead, 307);
  // Fourteen nodes and the digest, which counts as a request too.
  EXPECT_EQ(stored->run.requests, 15);
  EXPECT_EQ(stored->run.limits.value("maxChildrenPerNode"), 10);
  EXPECT_EQ(stored->nodes.size(), 14);
  // The first row is the root's: 12 offered less 10 kept.
  EXPECT_EQ(stored->nodes.front().droppedChildren, 2);
}

// One row of the table below: what to change in the script, the limits, and the result to expect.
// The cases use designated initializers, which must follow the order of the fields, so moving a
// field here means reordering the cases. The defaults describe a run without failure or stop
// reason that is not complete.
struct EdgeCase {
  const char* name;
  AnalysisLimits limits;
  std::function<void(Script&)> arrange;
  bool reuses = false;           // reuse root and the keys listed in reused
  QSet<QString> reused;
  // Keys the map check reports as gone; left empty, the check finds every node still there.
  QSet<QString> deletedOnMap;
  AnalysisRunState state;
  // Expected requests in order. The digest is not in this list.
  QStringList asked;
  std::optional<ExpansionFailure> failure = std::nullopt;
  std::optional<AnalysisStopReason> stopReason = std::nullopt;
  bool complete = false;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

// With one attempt a failed node is not asked again, so a case can count failures without retries
// in between.
AnalysisLimits withAttempts(AnalysisLimits limits, std::int64_t attempts) {
  limits.maxAttempts = attempts;
  return limits;
}
// With a budget of 0 the limit is reached before the first node request. Reuse needs no request,
// so a run that can reuse the root, a.1 and a.2 still passes these and stops at a.3, where it
// would have to ask.
AnalysisLimits withReadBudget(AnalysisLimits limits, std::int64_t bytes) {
  limits.readBudgetBytes = bytes;
  return limits;
}

class RunLoopEdgeTest : public RunLoopTest, public ::testing::WithParamInterface<EdgeCase> {};

// Every case begins with a root of five children; arrange runs after that, so it can add to the
// answers or replace them.
TEST_P(RunLoopEdgeTest, Holds) {
  const EdgeCase& c = GetParam();
  script->answers["root"] = {childrenAnswer("a", 5)};
  c.arrange(*script);
  if (c.reuses)
    findReuse = [&c](const ExpansionTarget& target) -> std::optional<ReuseMatch> {
      // No match means that the node has to be asked.
      if (!c.reused.contains(target.key)) return std::nullopt;
      ReuseMatch match{.stamps = {{"src/x.cpp", {1, 2}}}};
      // A reused root must bring its children along, or there would be no level 1 to go on with.
      // The other reused nodes come back as leaves.
      if (target.key == "root") match.children = childrenAnswer("a", 5).children;
      else match.leafReason = "unchanged";
      return match;
    };
  isStillOnMap = [&c](const QString& key) { return !c.deletedOnMap.contains(key); };
  const RunOutcome outcome = runWith(c.limits);

  EXPECT_EQ(script->asked, c.asked);
  EXPECT_EQ(outcome.state, c.state);
  EXPECT_EQ(outcome.failure, c.failure);
  EXPECT_EQ(outcome.stopReason, c.stopReason);
  EXPECT_EQ(outcome.complete, c.complete);
  // Whatever the reason for the end, runEnded is the last event.
  EXPECT_EQ(events.back(), RunEvent::Kind::runEnded);
  const std::optional<AnalysisRun> stored = journal.runById("r1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->state, c.state);
  EXPECT_EQ(stored->stopReason, c.stopReason);
  // A node whose request was stopped is written nowhere.
  for (const QString& key : script->heldKeys + script->stopOnAsking) EXPECT_FALSE(written.contains(key)) << key.toStdString();
}

// Level order for the root and its five children. A retry comes after the rest of its level, which
// is why the timeout case expects a.2 once more at the end.
const QStringList kLevelOne{"root", "a.1", "a.2", "a.3", "a.4", "a.5"};

INSTANTIATE_TEST_SUITE_P(
    RunLoop, RunLoopEdgeTest,
    ::testing::Values(
        EdgeCase{.name = "two timeouts leave the node incomplete",
                 .limits = limitsOf(2),
                 .arrange = [](Script& s) { s.answers["a.2"] = {failedAnswer(ExpansionFailure::timeout)}; },
                 .state = AnalysisRunState::finished,
                 .asked = kLevelOne + QStringList{"a.2"}},
        EdgeCase{.name = "three hard failures in a row fail the run with the third's kind",
                 .limits = withAttempts(limitsOf(2), 1),
                 .arrange =
                     [](Script& s) {
                       // The count goes 1, 2, 3 and the run fails at a.3, so a.4 and a.5 are not
                       // asked. The outcome carries the kind of the third failure and not the
                       // first one's timeout.
                       s.answers["a.1"] = {failedAnswer(ExpansionFailure::timeout)};
                       s.answers["a.2"] = {failedAnswer(ExpansionFailure::unavailable)};
                       s.answers["a.3"] = {failedAnswer(ExpansionFailure::error)};
                     },
                 .state = AnalysisRunState::failed,
                 .asked = {"root", "a.1", "a.2", "a.3"},
                 .failure = ExpansionFailure::error},
        EdgeCase{.name = "a leaf resets the count and soft failures do not count",
                 .limits = withAttempts(limitsOf(2), 1),
                 .arrange =
                     [](Script& s) {
                       // a.1 and a.2 bring the count to 2. a.3 has no scripted failure and sets it
                       // back to 0, so the failures of a.4 and a.5 cannot bring it to three.
                       s.answers["a.1"] = {failedAnswer(ExpansionFailure::timeout)};
                       s.answers["a.2"] = {failedAnswer(ExpansionFailure::error)};
                       s.answers["a.4"] = {failedAnswer(ExpansionFailure::budget)};
                       s.answers["a.5"] = {failedAnswer(ExpansionFailure::error)};
                     },
                 .state = AnalysisRunState::finished,
                 .asked = kLevelOne},
        EdgeCase{.name = "a reuse does not reset the count",
                 .limits = withAttempts(limitsOf(2), 1),
                 .arrange =
                     [](Script& s) {
                       // a.1 and a.2 make 2, the reused a.3 leaves that as it is, and a.4 makes 3.
                       // Had the reuse set the count back, a.4 would be the first again and a.5
                       // would still be asked.
                       s.answers["a.1"] = {failedAnswer(ExpansionFailure::timeout)};
                       s.answers["a.2"] = {failedAnswer(ExpansionFailure::timeout)};
                       s.answers["a.4"] = {failedAnswer(ExpansionFailure::timeout)};
                     },
                 .reuses = true,
                 .reused = {"a.3"},
                 .state = AnalysisRunState::failed,
                 .asked = {"root", "a.1", "a.2", "a.4"},
                 .failure = ExpansionFailure::timeout},
        EdgeCase{.name = "a read budget of 0 stops after the digest",
                 .limits = withReadBudget(limitsOf(2), 0),
                 .arrange = [](Script&) {},
                 .state = AnalysisRunState::stopped,
                 .asked = {},
                 .stopReason = AnalysisStopReason::readLimit},
        EdgeCase{.name = "a reached budget still reuses, then stops at the first request",
                 .limits = withReadBudget(limitsOf(2), 0),
                 .arrange = [](Script&) {},
                 .reuses = true,
                 .reused = {"root", "a.1", "a.2"},
                 .state = AnalysisRunState::stopped,
                 .asked = {},
                 .stopReason = AnalysisStopReason::readLimit},
        EdgeCase{.name = "a node the user deleted is never asked, nor its branch",
                 .limits = limitsOf(3),
                 .arrange = [](Script& s) { s.answers["a.2"] = {childrenAnswer("a.2", 2)}; },
                 .deletedOnMap = {"a.1", "a.2"},
                 .state = AnalysisRunState::finished,
                 .asked = {"root", "a.3", "a.4", "a.5"},
                 .complete = true},
        EdgeCase{.name = "a stop during the digest asks no node",
                 .limits = limitsOf(2),
                 .arrange = [](Script& s) { s.stopDuringDigest = true; },
                 .state = AnalysisRunState::cancelled,
                 .asked = {}},
        EdgeCase{.name = "a stop during a held request writes nothing for it",
                 .limits = limitsOf(2),
                 .arrange = [](Script& s) { s.stopOnAsking = {"a.3"}; },
                 .state = AnalysisRunState::cancelled,
                 .asked = {"root", "a.1", "a.2", "a.3"}}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) {
      // GoogleTest accepts just letters, digits and underscores in a test name and needs the names
      // to differ. Two case names that differ in punctuation alone would become the same.
      QString name = QString::fromUtf8(info.param.name);
      name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
      return name.toStdString();
    });

// The first run ends while a.4 is asked, with the root and a.1 to a.3 done. The second finds r1
// with the same target and goes on from its rows.
TEST_F(RunLoopTest, ATakenUpRunKeepsItsDigestAndAsksOnlyItsOpenNodes) {
  script->answers["root"] = {childrenAnswer("a", 5)};
  script->stopOnAsking = {"a.4"};
  EXPECT_EQ(runWith(limitsOf(2)).state, AnalysisRunState::cancelled);
  EXPECT_EQ(journal.runById("r1")->state, AnalysisRunState::cancelled);

  script->stopOnAsking.clear();
  script->asked.clear();
  // A cancelled token stays cancelled, so the second run needs a new one.
  script->stop = CancelToken::create();
  events.clear();
  const RunOutcome outcome = runWith(limitsOf(2));
  EXPECT_EQ(script->digests, 1) << "the stored digest is kept";
  EXPECT_EQ(script->asked, QStringList({"a.4", "a.5"}));
  EXPECT_EQ(outcome.state, AnalysisRunState::finished);
  EXPECT_TRUE(outcome.complete);
  // The 7 bytes of the digest and 100 for the root, carried over from the first run; the two
  // leaves asked now add nothing.
  EXPECT_EQ(outcome.bytesRead, 107);
  // Counts the nodes finished in the first run too, not just the two asked now.
  EXPECT_EQ(outcome.allKeys.size(), 6);
}

TEST_F(RunLoopTest, ARunOfAnotherTargetUnderTheSameIdStartsAfresh) {
  script->answers["root"] = {childrenAnswer("a", 1)};
  runWith(limitsOf(1));
  // Makes the stored run differ from the request in its model. The same id is then not enough to
  // take it up: the root and the digest are asked again and the row gets the request's model back.
  db().execute("UPDATE analysis_runs SET model_id = 'other' WHERE id = 'r1'");
  script->asked.clear();
  runWith(limitsOf(2));
  EXPECT_EQ(script->asked, QStringList({"root", "a.1"}));
  EXPECT_EQ(journal.runById("r1")->modelId, "qwen3:8b");
  EXPECT_EQ(script->digests, 2);
}

TEST_F(RunLoopTest, OpeningFailuresEndTheRunAsFailed) {
  // A stored run that cannot be rebuilt: a second root.
  journal.createRun(runOf("r1"), rootNode());
  // Gives the stored row the request's target, so the loop tries to take the run up instead of
  // starting afresh and meets the second root.
  db().execute("UPDATE analysis_runs SET root_path = '/projects/shop', perspective = 'architecture', model_id = 'qwen3:8b'");
  AnalysisRunNode second = rootNode();
  // A copy of the root under another key, so it is a second root and not the same row twice.
  second.key = "other";
  journal.insertRunNodes("r1", {second}, 1);
  const RunOutcome outcome = runWith(limitsOf(2));
  EXPECT_EQ(outcome.state, AnalysisRunState::failed);
  EXPECT_EQ(outcome.failure, ExpansionFailure::error);
  ASSERT_TRUE(outcome.error.error);
  // The error does not come out of run itself; it is kept in the outcome and keeps its type.
  EXPECT_THROW(std::rethrow_exception(outcome.error.error), ArgumentError);
  // The run failed while it was being opened, so there is an end without a start.
  EXPECT_EQ(events, QList<RunEvent::Kind>({RunEvent::Kind::runEnded}));
  EXPECT_EQ(journal.runById("r1")->state, AnalysisRunState::failed) << "the end is stored when the run is on record";
  EXPECT_TRUE(script->asked.isEmpty());
}

TEST_F(RunLoopTest, ARunThatCannotBeRecordedFailsAndStoresNothing) {
  RunNodeWriter otherMap{store, journal, "r1", "nope", {}};
  // Filled by hand because loopOf is tied to the fixture's writer, and this test needs the one for
  // the other map. The remaining hooks stay empty.
  RunLoopHooks hooks;
  hooks.request = [s = script](ExpansionTarget t, std::shared_ptr<CancelToken> stop, QString, QSet<QString> known) {
    return answer(s, std::move(t), std::move(stop), std::move(known));
  };
  hooks.writeOutcome = [](NodeOutcome) { return noWrite(); };
  AnalysisRunLoop loop(otherMap, limitsOf(2), hooks);
  QList<RunEvent::Kind> seen;
  QObject::connect(&loop, &AnalysisRunLoop::eventOccurred, [&](const RunEvent& event) { seen << event.kind; });
  RunRequest request = kRequest;
  request.mapId = "nope";  // no such map: the journal refuses the run
  const RunOutcome outcome = QCoro::waitFor(loop.run(request, script->stop));
  // Either the guard sees the map gone (cancelled at the next step) or the run fails; it never hangs.
  EXPECT_NE(outcome.state, AnalysisRunState::finished);
  EXPECT_EQ(seen.back(), RunEvent::Kind::runEnded);
  // A run that could not be opened must not leave the loop marked as busy.
  EXPECT_FALSE(loop.running());
  EXPECT_EQ(journal.runById("r1"), std::nullopt);
}

TEST_F(RunLoopTest, ASecondRunWhileOneIsGoingIsRefused) {
  // The held root request keeps the first run in progress while the second is tried.
  script->heldKeys = {"root"};
  const std::unique_ptr<AnalysisRunLoop> loop = loopOf(limitsOf(2));
  QCoro::Task<RunOutcome> first = loop->run(kRequest, script->stop);
  ASSERT_TRUE(loop->running());
  try {
    // Nothing is awaited here: the refusal is thrown by the call itself.
    QCoro::Task<RunOutcome> second = loop->run(kRequest, script->stop);
    ADD_FAILURE() << "a second run started";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), "An analysis run is already in progress.");
  }
  // Lets go of the held request; without the cancel the wait below would not return.
  script->stop->cancel("analysis stopped");
  EXPECT_EQ(QCoro::waitFor(std::move(first)).state, AnalysisRunState::cancelled);
  EXPECT_FALSE(loop->running());
  EXPECT_TRUE(written.isEmpty()) << "the held request wrote nothing";
}

} // namespace
} // namespace corvane::test
