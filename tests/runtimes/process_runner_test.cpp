/*
 * Runs small shell scripts through the process runner and checks what comes back: chunks, exit
 * codes, error text and thrown failures. Most tests share a fixture that plants a script by name,
 * starts it through one runner and waits on the returned task. Scripts record their process ids,
 * so a test can first wait until script and child are alive, then end the run and check that the
 * whole group is gone. Later tests need no script: they cover the signal sender, the text helpers,
 * the path search and the clean-ups of a cancel scope. Two of them change process-wide state, the
 * signal sender or PATH and the current folder, and put it back before they end.
 */
#include "app/log/errors.h"
#include "runtimes/process/process_group.h"
#include "runtimes/process/process_runner.h"
#include "runtimes/process/process_text.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/fake_programs.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace corvane {
// Debug lines are read too: none may carry an argument or output.
const char kBuildLogLevel[] = "debug";
} // namespace corvane

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::FakePrograms;
using test::waitUntil;

// Kept short because the tests that cancel or drop a run allow its group 3 s to go, ten times
// this.
constexpr auto kGrace = 300ms;

// Collects a stream: the chunks, then the failure that ended it, if any.
struct Streamed {
  // Chunk borders depend on how the pipe is read, so tests compare the joined text rather than
  // single entries.
  QStringList chunks;
  // Null when the stream ended normally, which is what the tests check first.
  std::exception_ptr failure;
};

// Takes the stream by value so that the coroutine frame owns it until the end. Callers pass a
// temporary, and a reference to it could dangle after the first suspension.
QCoro::Task<Streamed> drain(QCoro::AsyncGenerator<QString> stream) {
  Streamed result;
  try {
    // Both begin and each step may throw. The chunks read before that stay in the result, so a
    // test sees the output and the failure together.
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) result.chunks.append(*it);
  } catch (...) {
    result.failure = std::current_exception();
  }
  co_return result;
}

// Members are built in the order written and destroyed in reverse, so the scripts outlive the
// runner that starts them.
class ProcessRunnerTest : public ::testing::Test {
 protected:
  // Waits until the script and its child both wrote their ids.
  bool bothStarted() {
    // The count must be exactly 2, the script plus one start_child, so a test that uses this may
    // start one such script and no more.
    return waitUntil([&] { return fakes.recordedPids().size() == 2; }, 5s);
  }
  FakePrograms fakes;
  ProcessRunner runner{kGrace};
};

TEST_F(ProcessRunnerTest, StreamThatExitsThreeGivesEveryChunkThenOneFailureWithItsCodeAndErrorOutput) {
  test::capturedLog();
  // The sleeps keep the two writes apart so they can arrive as separate chunks. The blanks around
  // the error text show that the failure's message is trimmed.
  fakes.add("fails-late", "printf 'one\\n'; sleep 0.2; printf 'two\\n'; sleep 0.2; echo '  broken pipe  ' >&2; exit 3");
  const Streamed result = awaitTask(drain(runner.startStreaming("fails-late", {"--secret-argument"})));
  EXPECT_EQ(result.chunks.join(QString()), "one\ntwo\n");
  // A lower bound, because one write may still be read in several pieces.
  EXPECT_GE(result.chunks.size(), 2);
  ASSERT_TRUE(result.failure);
  try {
    // Rethrowing is the way to reach the stored exception's fields. One of another type would pass
    // the handler and fail the test.
    std::rethrow_exception(result.failure);
  } catch (const ProcessFailure& failure) {
    EXPECT_EQ(failure.exitCode(), 3);
    EXPECT_EQ(failure.message(), "broken pipe");
    EXPECT_EQ(failure.program(), "fails-late");
    EXPECT_EQ(failure.arguments(), QStringList{"--secret-argument"});
  }
  const QString log = test::capturedLog();
  EXPECT_TRUE(log.contains("[proc] the tool exited with an error"));
  EXPECT_FALSE(log.contains("secret-argument"));
  EXPECT_FALSE(log.contains("broken pipe"));
  EXPECT_FALSE(log.contains(fakes.folder()));
}

TEST_F(ProcessRunnerTest, CharacterSplitOverTwoWritesArrivesWhole) {
  // The octal bytes 303 251 are the UTF-8 form of é. The first write ends after 303, so decoding
  // each read on its own would give replacement characters instead of the letter.
  fakes.add("splits", "printf '\\303'; sleep 0.3; printf '\\251t\\303\\251\\n'");
  const Streamed streamed = awaitTask(drain(runner.startStreaming("splits", {})));
  EXPECT_FALSE(streamed.failure);
  EXPECT_EQ(streamed.chunks.join(QString()), QString::fromUtf8("été\n"));
  // The same script again through the call that collects output, since the split must not show
  // there either.
  const ProcessOutcome outcome = awaitTask(runner.runCancellable("splits", {}, CancelToken::create()));
  EXPECT_EQ(outcome.standardOutput, QString::fromUtf8("été\n"));
}

TEST_F(ProcessRunnerTest, CancellingARunEndsItsWholeGroupAndThrowsTheCommandLine) {
  fakes.add("hangs", "start_child; while :; do sleep 1; done");
  auto cancel = CancelToken::create();
  auto run = runner.runCancellable("hangs", {"a", "b"}, cancel);
  // Fires once awaitTask runs the event loop. Cancelling waits for both ids, because a cancel
  // before the child exists would prove nothing about the group.
  QTimer::singleShot(0, [&] {
    if (bothStarted()) cancel->cancel("stop");
  });
  try {
    awaitTask(std::move(run));
    FAIL() << "the run ended normally";
  } catch (const SetupCanceled& canceled) {
    // The text is the program and its arguments joined by blanks, not the reason given to cancel.
    EXPECT_EQ(canceled.text(), "Canceled: hangs a b");
  }
  EXPECT_EQ(fakes.recordedPids().size(), 2);
  EXPECT_TRUE(waitUntil([&] { return fakes.allRecordedGone(); }, 3s));
}

TEST_F(ProcessRunnerTest, CanceledScopeStartsNothing) {
  fakes.add("never", "start_child; sleep 5");
  CancelScope scope;
  scope.cancel();
  EXPECT_THROW(awaitTask(runner.runCancellable("never", {"x"}, scope)), SetupCanceled);
  // Gives a start that was merely queued the chance to happen, so the empty list below means
  // something.
  QCoreApplication::processEvents();
  EXPECT_TRUE(fakes.recordedPids().isEmpty());
}

TEST_F(ProcessRunnerTest, DroppingAStreamMidwayEndsItsGroup) {
  fakes.add("talks", "start_child; while :; do echo tick; sleep 0.1; done");
  {
    auto stream = runner.startStreaming("talks", {});
    // The lambda borrows the stream, so reading one chunk does not end it. The stream is destroyed
    // at the end of the enclosing block, and that is the step under test.
    auto first = awaitTask([](QCoro::AsyncGenerator<QString>& s) -> QCoro::Task<QString> {
      auto it = co_await s.begin();
      co_return *it;
    }(stream));
    // One chunk may hold several ticks, hence the prefix check.
    EXPECT_TRUE(first.startsWith("tick"));
    ASSERT_TRUE(bothStarted());
  }
  EXPECT_TRUE(waitUntil([&] { return fakes.allRecordedGone(); }, 3s));
}

TEST_F(ProcessRunnerTest, KillTreeOfADetachedStartEndsItsGroupAndReapsIt) {
  // The flag file is written before start_child, so once both ids are recorded the file is
  // complete and can be read without another wait.
  fakes.add("serves", "echo \"$SERVER_FLAG\" > \"$(dirname \"$0\")/flag\"; start_child; while :; do sleep 1; done");
  const qint64 pid = runner.startDetached("serves", {"serve"}, {{"SERVER_FLAG", "on"}});
  ASSERT_GT(pid, 1);
  ASSERT_TRUE(bothStarted());
  // The returned id is the script's own, which is what lets killTree address the group by it.
  EXPECT_TRUE(fakes.recordedPids().contains(pid));
  QFile flag(QDir(fakes.folder()).filePath("flag"));
  ASSERT_TRUE(flag.open(QIODevice::ReadOnly));
  EXPECT_EQ(flag.readAll(), "on\n");
  awaitTask(runner.killTree(pid, "serves"));
  // No waiting here, unlike the cancel and drop tests: killTree must not finish before the group
  // is gone.
  EXPECT_TRUE(fakes.allRecordedGone());
  // Reaped: no zombie of it is left either.
  EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
}

// A death by signal is reported the way shells do it, as 128 plus the signal number: 128 + 9 =
// 137.
TEST_F(ProcessRunnerTest, DeathBySignalNineExitsOneHundredThirtySeven) {
  fakes.add("dies", "kill -9 $$");
  EXPECT_EQ(awaitTask(runner.run("dies", {})).exitCode, 137);
}

TEST_F(ProcessRunnerTest, RunCollectsBothStreamsAndTheCode) {
  fakes.add("both", "echo out; echo err >&2; exit 4");
  const ProcessOutcome outcome = awaitTask(runner.run("both", {}));
  // A plain run hands back a non-zero code as a value, while a stream reports it as a thrown
  // ProcessFailure.
  EXPECT_EQ(outcome.exitCode, 4);
  EXPECT_EQ(outcome.standardOutput, "out\n");
  EXPECT_EQ(outcome.standardError, "err\n");
}

// A start that fails surfaces in three ways: from the awaited task, as the failure that ends the
// stream, and straight from startDetached, which returns no task.
TEST_F(ProcessRunnerTest, MissingProgramThrowsFromRunAndFromTheStream) {
  EXPECT_THROW(awaitTask(runner.run("no-such-program-here", {})), ProcessException);
  EXPECT_TRUE(awaitTask(drain(runner.startStreaming("no-such-program-here", {}))).failure);
  EXPECT_THROW(runner.startDetached("no-such-program-here", {}), ProcessException);
}

// Target and signal of each call, in order. It is global because recordSignal is a plain function
// with no object to write to.
QList<std::pair<qint64, int>> gSent;
int recordSignal(qint64 target, int signal) {
  gSent.append({target, signal});
  // Zero is what kill returns on success.
  return 0;
}

TEST(ProcessGroupSignals, IdsBelowTwoAreNeverSignalled) {
  gSent.clear();
  const ProcessSignalSender previous = setProcessSignalSender(&recordSignal);
  ProcessRunner runner(10ms);
  // These ids must never reach kill: target 0 means the caller's own group, and 1 negated to
  // address a group would mean every process the caller may signal.
  awaitTask(runner.killTree(0, "x"));
  awaitTask(runner.killTree(1, "x"));
  awaitTask(runner.killTree(-5, "x"));
  EXPECT_TRUE(gSent.isEmpty());
  // A real leader gets the group signal (its group being gone, the call returns at once).
  awaitTask(runner.killTree(999999999, "x"));
  // Restored before the assertion below, which would leave the test early and keep the recorder in
  // place for later tests.
  setProcessSignalSender(previous);
  ASSERT_FALSE(gSent.isEmpty());
  // A negative target addresses the group led by that id. Only the first signal is pinned, so
  // others may follow it.
  EXPECT_EQ(gSent.first(), std::make_pair(qint64(-999999999), SIGTERM));
}

TEST(ProcessText, JoinAndCompact) {
  EXPECT_EQ(joinCommand("winget", {}), "winget");
  EXPECT_EQ(joinCommand("cmd", {"/c", "del"}), "cmd /c del");
  // Exactly at the limit: 400 characters pass unchanged, and with 401 the first 400 stay and an
  // ellipsis is added.
  const QString exact(400, u'a');
  EXPECT_EQ(compactForMessage(exact), exact);
  EXPECT_EQ(compactForMessage(exact + u'b'), exact + QStringLiteral("…"));
  // The run of blank, newline, tab and blank becomes a single blank.
  EXPECT_EQ(compactForMessage("a \n\t b"), "a b");
  EXPECT_EQ(programLabel("/usr/local/bin/lms"), "lms");
}

TEST(FindOnPath, FindsExecutableRegularFilesInAbsoluteEntriesOnly) {
  QTemporaryDir first, second, cwdTools;
  auto write = [](const QString& path, bool executable) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n");
    file.close();
    if (executable) file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  };
  write(first.filePath("plain"), false);
  write(second.filePath("plain"), true);
  write(second.filePath("tool"), true);
  // A folder usually carries the execute bit too, so a check of that bit alone would accept it.
  QDir(first.path()).mkdir("folder-named");
  write(cwdTools.filePath("relative-only"), true);
  const QByteArray saved = qgetenv("PATH");
  const QString savedCwd = QDir::currentPath();
  QDir::setCurrent(cwdTools.path());
  // The entries are the first folder, an empty one, "." and the second folder. By shell custom an
  // empty entry also means the current folder, which now holds relative-only, so a search that
  // honours either would find it.
  qputenv("PATH", (first.path() + "::.:" + second.path()).toLocal8Bit());
  struct Case {
    const char* name;
    std::optional<QString> expected;
  };
  const QList<Case> cases = {
      {"tool", second.filePath("tool")},
      {"plain", second.filePath("plain")},  // the first entry's file is not executable
      {"folder-named", std::nullopt},
      {"relative-only", std::nullopt},       // only "." holds it
      {"missing", std::nullopt},
      {"", std::nullopt},
      {"../bin/sh", std::nullopt},
  };
  // Expectations rather than assertions, so a failing case still reaches the two lines that
  // restore PATH and the folder.
  for (const Case& c : cases) EXPECT_EQ(findOnPath(c.name), c.expected) << c.name;
  qputenv("PATH", saved);
  QDir::setCurrent(savedCwd);
}

TEST(CancelScopeCleanups, RunOnceInOrderAndAFailureDoesNotStopTheRest) {
  CancelScope scope;
  QStringList ran;
  scope.registerCleanup("first", [&]() -> QCoro::Task<> {
    ran << "first";
    co_return;
  });
  scope.registerCleanup("broken", [&]() -> QCoro::Task<> {
    ran << "broken";
    throw StateError("no");
    // Not reached, but its presence makes the lambda a coroutine, so the error is thrown inside
    // the task and not by the call that creates it.
    co_return;
  });
  scope.registerCleanup("last", [&]() -> QCoro::Task<> {
    ran << "last";
    co_return;
  });
  // The result names the clean-ups that completed, in the order of registration. The broken one
  // ran but is left out.
  EXPECT_EQ(awaitTask(scope.runCleanups()), (QStringList{"first", "last"}));
  EXPECT_EQ(ran, (QStringList{"first", "broken", "last"}));
  EXPECT_TRUE(scope.cleanupsDone());
  // A second call finds nothing left to run and returns an empty list.
  EXPECT_TRUE(awaitTask(scope.runCleanups()).isEmpty());
  // Having run the clean-ups does not make the scope canceled; that takes the cancel call below.
  EXPECT_NO_THROW(scope.throwIfCanceled("x"));
  scope.cancel();
  EXPECT_TRUE(scope.isCanceled());
  EXPECT_TRUE(scope.signal()->isCancelled());
}

} // namespace
} // namespace corvane
