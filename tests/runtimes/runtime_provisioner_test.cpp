/*
 * Drives whole provisioning runs against a loopback server and fake command line tools, and checks
 * the phases, final state and outcome of each. A run looks for the runtime first, then installs or
 * starts it where needed and polls until it answers or the polls run out. Shortened sleeps keep
 * the polling quick, and the counted requests show how many polls took place. The cancel tests
 * replace the installer with a scripted one, which pauses in mid-install so that a stop or a
 * second run can interrupt it. Its clean-up counters then show what was undone.
 */
#include "runtimes/lm_studio_driver.h"
#include "runtimes/ollama_driver.h"
#include "runtimes/setup/cancel_race.h"
#include "runtimes/setup/installers_here.h"
#include "runtimes/setup/runtime_provisioner.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/fake_programs.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <QCoroTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
const char kBuildLogLevel[] = "debug";
} // namespace corvane

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::CannedResponse;
using test::LoopbackHttpServer;
using test::waitUntil;
using P = ProvisionPhase;

// Lists the very model most runs ask for, so a server that gives this answer leads to ready and
// not to needsDownload.
const QByteArray kTags = R"({"models":[{"name":"qwen2.5:7b","size":10}]})";

// Phases in the order they were published, each once in a row.
struct PhaseLog {
  // The connection captures this, so a PhaseLog must stay where it was built; a copy would receive
  // nothing.
  explicit PhaseLog(RuntimeProvisioner& provisioner) {
    QObject::connect(&provisioner, &RuntimeProvisioner::changed, [this](const ProvisionState& state) {
      // States published within one phase collapse into one entry: checking, checking, installing
      // is kept as checking, installing.
      if (phases.isEmpty() || phases.last() != state.phase) phases.append(state.phase);
      // Messages are not collapsed, so the two lists do not match by index.
      messages.append(state.message);
    });
  }
  QList<ProvisionPhase> phases;
  QStringList messages;
};

// Ignores the requested time and waits 5 ms. It must still suspend, because the loopback server
// and the started programs are served by the same event loop.
RuntimeProvisioner::Sleep quickSleep() {
  return [](std::chrono::milliseconds) -> QCoro::Task<> { co_await QCoro::sleepFor(5ms); };
}

class OllamaProvisionTest : public ::testing::Test {
 protected:
  OllamaProvisionTest() { test::capturedLog(); }
  // Returned as a temporary, so it is built in the caller's variable; a QObject could be neither
  // copied nor moved there. It holds a plain pointer to the fixture's driver, which outlives it.
  RuntimeProvisioner make(std::chrono::milliseconds budget = 8s) {
    return RuntimeProvisioner({.providerId = "ollama", .driver = &driver,
                               .installer = std::make_shared<OllamaInstallerHere>(ProcessRunner(100ms)), .sleep = quickSleep(),
                               .startBudget = budget});
  }
  QString endpoint() const { return server.baseUrl(); }

  test::FakePrograms fakes;
  LoopbackHttpServer server{false};
  OllamaDriver driver;
  QTemporaryDir scratch;
};

TEST_F(OllamaProvisionTest, ARemoteRuntimeThatDoesNotAnswerFailsAtOnce) {
  // This tool would record its ids if it were run, so the empty list at the end proves that
  // nothing was started here for a remote address.
  fakes.add("ollama", "start_child\nsleep 100");
  RuntimeProvisioner provisioner = make();
  PhaseLog log(provisioner);
  const QString remote = "http://203.0.113.7:11434";
  EXPECT_EQ(awaitTask(provisioner.provision(remote, "qwen2.5:7b")), ProvisionOutcome::failed);
  EXPECT_EQ(provisioner.state().errorText, "Could not reach remote Ollama at " + remote);
  // Cutting off the first entry leaves checking, failed: the log starts with the first change, so
  // the idle state before it is not seen.
  EXPECT_EQ(log.phases, (QList<ProvisionPhase>{P::idle, P::checking, P::failed}).mid(1));
  EXPECT_TRUE(fakes.recordedPids().isEmpty());
}

TEST_F(OllamaProvisionTest, InstalledRunningAndHoldingTheModelIsReadyWithBothAlreadyFlags) {
  fakes.add("ollama", "exit 0");
  server.respond("/api/tags", {.body = kTags});
  RuntimeProvisioner provisioner = make();
  PhaseLog log(provisioner);
  EXPECT_EQ(awaitTask(provisioner.provision(endpoint(), "qwen2.5:7b")), ProvisionOutcome::ready);
  // Neither installing nor starting appears, since the first look already finds the server and the
  // model.
  EXPECT_EQ(log.phases, (QList<ProvisionPhase>{P::checking, P::ready}));
  const ProvisionState& state = provisioner.state();
  EXPECT_TRUE(state.alreadyInstalled && state.alreadyRunning && state.installed && state.running && state.modelPresent);
  EXPECT_TRUE(fakes.recordedPids().isEmpty());
}

TEST_F(OllamaProvisionTest, ARuntimeThatAnswersCountsAsInstalledWithoutItsTool) {
  server.respond("/api/tags", {.body = R"({"models":[]})"});
  RuntimeProvisioner provisioner = make();
  PhaseLog log(provisioner);
  // The phase still ends at ready, because the runtime itself is usable. Only the outcome tells
  // the caller that the model is missing.
  EXPECT_EQ(awaitTask(provisioner.provision(endpoint(), "qwen2.5:7b")), ProvisionOutcome::needsDownload);
  EXPECT_EQ(log.phases, (QList<ProvisionPhase>{P::checking, P::ready}));
  EXPECT_TRUE(provisioner.state().alreadyInstalled);
  EXPECT_TRUE(provisioner.state().alreadyRunning);
  EXPECT_FALSE(provisioner.state().modelPresent);
}

TEST_F(OllamaProvisionTest, NeitherInstalledNorAnsweringSaysWhereToGetIt) {
  RuntimeProvisioner provisioner = make();
  PhaseLog log(provisioner);
  // Nothing listens on this port, so the first look fails without a server having to be set up.
  EXPECT_EQ(awaitTask(provisioner.provision(QStringLiteral("http://127.0.0.1:%1").arg(test::closedLoopbackPort()), "qwen2.5:7b")),
            ProvisionOutcome::failed);
  // The installing phase is entered even though no installer can be offered; the failure comes
  // from there.
  EXPECT_EQ(log.phases, (QList<ProvisionPhase>{P::checking, P::installing, P::failed}));
  EXPECT_TRUE(log.messages.contains("checking"));
  EXPECT_EQ(provisioner.state().errorText,
            "Local Ollama installer is unavailable on this platform. Install Ollama from https://ollama.com/download, start it once, "
            "then press Retry.");
  EXPECT_EQ(provisioner.state().errorDetail, provisioner.state().errorText);
}

TEST_F(OllamaProvisionTest, ALateServerIsFoundWhereTheHostVariableSays) {
  const QString seen = scratch.filePath("host");
  // Any call but serve exits with 3. For serve the script waits, then writes down the host
  // variable it was given, which the test uses as the sign that the server is up.
  fakes.add("ollama", QStringLiteral("[ \"$1\" = serve ] || exit 3\nsleep 0.3\necho \"$OLLAMA_HOST\" > '%1'\nsleep 100").arg(seen));
  server.respond("/api/tags", {.status = 503, .body = "{}"});
  // The server answers once the started program says where it listens.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QFile file(seen);
    // The whole address and port must match. A file that is missing or still empty changes
    // nothing, and the next tick looks again.
    if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == QStringLiteral("127.0.0.1:%1").arg(server.port()).toUtf8())
      server.respond("/api/tags", {.body = kTags});
  });
  watch.start(20);
  // Built by hand for a longer sleep. Forty polls at 5 ms could be over after 0.2 s, before the
  // script's 0.3 s wait ends; at 50 ms they last about 2 s.
  RuntimeProvisioner provisioner({.providerId = "ollama", .driver = &driver,
                                  .installer = std::make_shared<OllamaInstallerHere>(ProcessRunner(100ms)),
                                  .sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_await QCoro::sleepFor(50ms); }});
  PhaseLog log(provisioner);
  EXPECT_EQ(awaitTask(provisioner.provision(endpoint(), "qwen2.5:7b")), ProvisionOutcome::ready);
  EXPECT_EQ(log.phases, (QList<ProvisionPhase>{P::checking, P::starting, P::ready}));
  EXPECT_TRUE(provisioner.state().running);
  // The first look got a 503, so the server counts as started by this run.
  EXPECT_FALSE(provisioner.state().alreadyRunning);
  // A server that answered is left running.
  EXPECT_FALSE(fakes.allRecordedGone());
  // The run leaves its server alive on purpose, so the test has to end the script itself.
  for (qint64 pid : fakes.recordedPids()) ::kill(pid, SIGKILL);
}

TEST_F(OllamaProvisionTest, AServerThatNeverAnswersFailsAfterThePollsAndIsEnded) {
  struct Case {
    const char* name;
    QString serve;
  };
  // One server that hangs and one that exits at once. Both must give the same error and the same
  // number of polls, so an early exit does not cut the polling short.
  for (const Case& c : QList<Case>{{"silent", "start_child\nsleep 100"}, {"crashing", "exit 1"}}) {
    test::FakePrograms programs;
    programs.add("ollama", c.serve);
    server.respond("/api/tags", {.status = 503, .body = "{}"});
    RuntimeProvisioner provisioner = make();
    // The server is shared by both cases and keeps its requests, so each case counts from here.
    const qsizetype before = server.requests().size();
    EXPECT_EQ(awaitTask(provisioner.provision(endpoint(), "qwen2.5:7b")), ProvisionOutcome::failed) << c.name;
    EXPECT_EQ(provisioner.state().errorText, "Ollama did not become reachable after install.") << c.name;
    // One first look plus 40 polls, with one request each.
    EXPECT_EQ(server.requests().size() - before, 41) << c.name;
    EXPECT_TRUE(waitUntil([&] { return programs.allRecordedGone(); }, 10s)) << c.name;
  }
}

TEST(LmStudioProvisionTest, AHungStartCommandIsEndedAtTheBudgetAndPollingGoesOn) {
  // The captured log also holds the lines of earlier tests, so this test reads from here on.
  const qsizetype logStart = test::capturedLog().size();
  test::FakePrograms fakes;
  fakes.add("lms", "start_child\nwhile :; do sleep 1; done");
  LoopbackHttpServer server(false);
  // Both model lists answer 404, so each look tries one and then the other.
  server.respond("/api/v0/models", {.status = 404, .body = "{}"});
  server.respond("/v1/models", {.status = 404, .body = "{}"});
  QTemporaryDir home;
  // Starts empty and gets two variables. HOME points to a temporary folder, which keeps the user's
  // own LM Studio files out of the test.
  QProcessEnvironment environment;
  environment.insert("HOME", home.path());
  environment.insert("PATH", qEnvironmentVariable("PATH"));
  LmStudioDriver driver(LmStudioDriver::defaultOptions(), environment);
  // The budget ends the wait for the hanging start command after 400 ms; the five polls come on
  // top of it.
  RuntimeProvisioner provisioner({.providerId = "lmstudio", .driver = &driver,
                                  .installer = std::make_shared<LmStudioInstallerHere>(ProcessRunner(100ms), environment), .sleep = quickSleep(),
                                  .startBudget = 400ms, .polls = 5});
  EXPECT_EQ(awaitTask(provisioner.provision(server.baseUrl() + "v1", "qwen/qwen2.5-7b")), ProvisionOutcome::failed);
  EXPECT_EQ(provisioner.state().errorText, "LM Studio did not become reachable after install.");
  const QString log = test::capturedLog().mid(logStart);
  EXPECT_TRUE(log.contains("[provision] the start command has not returned; polling anyway"));
  EXPECT_EQ(fakes.recordedPids().size(), 2);
  EXPECT_TRUE(waitUntil([&] { return fakes.allRecordedGone(); }, 10s));
  // The first look, then five polls, each trying both lists.
  EXPECT_EQ(server.requests().size(), 12);
}

// Registers `cleanups` clean-ups, then waits in its stream until the run is canceled; with
// `finish` it completes instead.
class ScriptedInstaller : public SetupInstaller {
 public:
  // In finish(finish) the outer name is the member and the inner one the parameter.
  ScriptedInstaller(int cleanups, bool finish) : finish(finish), cleanups_(cleanups) {}
  // Never installed, so a run always goes through install.
  QCoro::Task<bool> isInstalled() override { co_return false; }
  // Without this, a server that answers at the first look would count as installed and the
  // scripted install would be skipped.
  bool countsReachableAsInstalled() const override { return false; }
  QCoro::AsyncGenerator<InstallProgress> install(CancelScope& scope) override {
    InstallProgress checking{"checking"};
    co_yield checking;
    const QStringList labels{"the first leftover", "the second leftover", "the third leftover"};
    // Registered before the "running installer" event, so a test that has seen that message knows
    // they are all in place. At most three fit, as labels and runs have three entries.
    for (int i = 0; i < cleanups_; ++i)
      scope.registerCleanup(labels[i], [this, i]() -> QCoro::Task<> {
        ++runs[i];
        co_return;
      });
    InstallProgress running{"running installer"};
    co_yield running;
    if (!finish) {
      // Ends at the cancel signal or after 30 s, whichever comes first. The next line then throws
      // if the scope was canceled, and the stream ends without its done event.
      co_await untilCanceled(QCoro::sleepFor(30s), scope.signal());
      scope.throwIfCanceled("the Ollama install");
    }
    InstallProgress done{"done", true};
    co_yield done;
  }
  QCoro::Task<> startService(QString, std::optional<int>, const CancelScope&) override { co_return; }
  // Counted by index over the installer's whole life, so a clean-up that ran twice would show as
  // 2.
  int runs[3] = {0, 0, 0};
  // Read after the "running installer" event of each install, so a test can change it between two
  // runs.
  bool finish;

 private:
  int cleanups_;
};

TEST(ProvisionCancelTest, CanceledInTheInstallEachCleanupRunsOnceAndTheSummaryNamesThem) {
  // The index is the number of clean-ups. The wording changes with it: none, one, two joined by
  // "and", three with a comma as well.
  const QStringList summaries{"Canceled. Nothing was left behind.", "Canceled. Removed the first leftover.",
                              "Canceled. Removed the first leftover and the second leftover.",
                              "Canceled. Removed the first leftover, the second leftover and the third leftover."};
  OllamaDriver driver;
  const QString endpoint = QStringLiteral("http://127.0.0.1:%1").arg(test::closedLoopbackPort());
  for (int count = 0; count <= 3; ++count) {
    auto installer = std::make_shared<ScriptedInstaller>(count, false);
    RuntimeProvisioner provisioner({.providerId = "ollama", .driver = &driver, .installer = installer, .sleep = quickSleep()});
    PhaseLog log(provisioner);
    std::optional<ProvisionOutcome> outcome;
    // The task starts running when it is created and goes on while the test waits. The lambda
    // object is gone after this statement, so it captures nothing and gets what it needs as
    // parameters, which the coroutine frame keeps.
    auto running = [](RuntimeProvisioner* p, QString at, std::optional<ProvisionOutcome>* out) -> QCoro::Task<> {
      *out = co_await p->provision(at, "qwen2.5:7b");
    }(&provisioner, endpoint, &outcome);
    ASSERT_TRUE(waitUntil([&] { return provisioner.state().message == "running installer"; })) << count;
    awaitTask(provisioner.stop());
    // The result is written when the coroutine above resumes, which need not have happened when
    // stop returns.
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); })) << count;
    EXPECT_EQ(*outcome, ProvisionOutcome::canceled) << count;
    EXPECT_EQ(log.phases, (QList<ProvisionPhase>{P::checking, P::installing, P::canceling, P::canceled})) << count;
    EXPECT_EQ(provisioner.state().message, summaries[count]) << count;
    // With a count of 2 the counters must read 1, 1, 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(installer->runs[i], i < count ? 1 : 0) << count << " " << i;
    // Stopping a finished run does nothing more.
    awaitTask(provisioner.stop());
    for (int i = 0; i < count; ++i) EXPECT_EQ(installer->runs[i], 1);
  }
}

TEST(ProvisionCancelTest, ASuccessfulRunNeverRunsItsCleanups) {
  LoopbackHttpServer server(false);
  server.respond("/api/tags", {.body = kTags});
  OllamaDriver driver;
  auto installer = std::make_shared<ScriptedInstaller>(3, true);
  RuntimeProvisioner provisioner({.providerId = "ollama", .driver = &driver, .installer = installer, .sleep = quickSleep()});
  // The server answers from the start, yet the scripted installer still runs and registers three
  // clean-ups, which success must leave alone.
  EXPECT_EQ(awaitTask(provisioner.provision(server.baseUrl(), "qwen2.5:7b")), ProvisionOutcome::ready);
  // Installed by this run and not before it, even though the server could be reached at the first
  // look.
  EXPECT_FALSE(provisioner.state().alreadyInstalled);
  EXPECT_TRUE(provisioner.state().installed);
  for (int run : installer->runs) EXPECT_EQ(run, 0);
}

TEST(ProvisionCancelTest, ANewRunStopsTheOneBeforeItFirst) {
  LoopbackHttpServer server(false);
  server.respond("/api/tags", {.body = kTags});
  OllamaDriver driver;
  // Does not finish, so the first run is still inside its install when the second one begins.
  auto installer = std::make_shared<ScriptedInstaller>(1, false);
  RuntimeProvisioner provisioner({.providerId = "ollama", .driver = &driver, .installer = installer, .sleep = quickSleep()});
  std::optional<ProvisionOutcome> first;
  auto running = [](RuntimeProvisioner* p, QString at, std::optional<ProvisionOutcome>* out) -> QCoro::Task<> {
    *out = co_await p->provision(at, "qwen2.5:7b");
  }(&provisioner, QStringLiteral("http://127.0.0.1:%1").arg(test::closedLoopbackPort()), &first);
  ASSERT_TRUE(waitUntil([&] { return provisioner.state().message == "running installer"; }));
  // The second run's install completes.
  installer->finish = true;
  EXPECT_EQ(awaitTask(provisioner.provision(server.baseUrl(), "qwen2.5:7b")), ProvisionOutcome::ready);
  // Checked without waiting: the first run must have ended completely by the time the second one
  // returns.
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, ProvisionOutcome::canceled);
  // This one comes from the canceled first run. The second run registered its own clean-up under
  // the same index, but it succeeded and did not run it.
  EXPECT_EQ(installer->runs[0], 1);
  EXPECT_EQ(provisioner.state().phase, ProvisionPhase::ready);
}

TEST(ProvisionCancelTest, SummaryTexts) {
  EXPECT_EQ(cancelSummary({}, {}), "Canceled. Nothing was left behind.");
  EXPECT_EQ(cancelSummary({"a", "b"}, {}), "Canceled. Removed a and b.");
  // Notes follow the list of removed things, separated by blanks and otherwise unchanged.
  EXPECT_EQ(cancelSummary({"a"}, {"Note one.", "Note two."}), "Canceled. Removed a. Note one. Note two.");
  // A note replaces the sentence that nothing was left behind, which might contradict it.
  EXPECT_EQ(cancelSummary({}, {"Only a note."}), "Canceled. Only a note.");
}

} // namespace
} // namespace corvane::runtimes
