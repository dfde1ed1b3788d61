/*
 * Checks unloading and downloading through the driver, with a fake lms program, a scripted socket
 * and a loopback HTTP server. An unload looks up the loaded name in the server's list, tries the
 * command-line tool, then the socket if the tool fails, and reports failure when neither works. A
 * download runs the tool and turns its output into a stream of events that ends in success or an
 * error. Short limits end hanging tools quickly, and the recorded process ids show whether a tool
 * ran or was left running.
 */
#include "runtimes/lm_studio_driver.h"
#include "runtimes/lms_cli.h"
#include "runtimes/runtime_endpoints.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/fake_programs.h"
#include "support/loopback_http_server.h"
#include "support/scripted_llm_socket.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::CannedResponse;

class LmStudioUnloadTest : public ::testing::Test {
 protected:
  LmStudioUnloadTest() {
    test::capturedLog();
    // The second name is listed as loaded, so a refusal to unload it comes from the name itself
    // and not from the lookup.
    server.respond("/api/v0/models",
                   CannedResponse{.body = R"({"data":[{"id":"other/qwen3-8b","state":"loaded"},{"id":"-rf","state":"loaded"}]})"});
    // An empty home, so no tool installed on the machine running the tests is found there.
    environment.insert("HOME", home.path());
    llm.script({{test::textFrame(test::authenticated(true))}, {test::textFrame(R"({"type":"rpcResult","callId":1})")}});
  }
  // The unload calls the socket received.
  qsizetype socketUnloads() const {
    return std::count_if(llm.received().cbegin(), llm.received().cend(), [](const QByteArray& message) {
      return message.contains(R"("endpoint":"unloadModel")") && message.contains(R"("identifier":"other/qwen3-8b")");
    });
  }
  // The fake tool writes its arguments to a file, then runs `body`.
  void addLms(const QString& body) {
    // The path is filled in before the body is joined on, so percent signs in the body stay as
    // they are. Appending keeps one line per run.
    fakes.add("lms", QStringLiteral("echo \"$@\" >> '%1'\n").arg(argumentsFile()) + body);
  }
  QString argumentsFile() const { return home.filePath("lms-arguments"); }
  QString arguments() const {
    QFile file(argumentsFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
  }
  LmStudioDriver driver() const {
    return LmStudioDriver(LmStudioDriver::defaultOptions(), environment, LmStudioLimits{.cliUnload = 400ms, .socketUnload = 1s}, ProcessRunner(100ms));
  }
  // The log since the test began.
  QString logSinceStart() const { return test::capturedLog().mid(logStart); }

  test::LoopbackHttpServer server{false};
  test::ScriptedLlmSocket llm{server};
  test::FakePrograms fakes;
  QTemporaryDir home;
  QProcessEnvironment environment;
  qsizetype logStart = test::capturedLog().size();
};

TEST_F(LmStudioUnloadTest, TheToolGetsTheLoadedName) {
  addLms("exit 0");
  auto lmStudio = driver();
  EXPECT_TRUE(awaitTask(lmStudio.unloadModel(server.baseUrl(), "qwen3:8b")));
  EXPECT_EQ(arguments(), "unload other/qwen3-8b");
  EXPECT_TRUE(logSinceStart().contains("[lmstudio] evicted via the CLI"));
  // The tool did the work, so the socket is not even opened.
  EXPECT_EQ(llm.connections(), 0);
}

TEST_F(LmStudioUnloadTest, AFailedOrHungToolGivesUpAndLeavesNoProcess) {
  // One tool fails at once; the other hangs past the 400 ms limit with a child process, so its
  // whole group has to be ended.
  for (const QString& body : {QStringLiteral("echo busy >&2; exit 1"), QStringLiteral("start_child\nwhile :; do sleep 1; done")}) {
    addLms(body);
    logStart = test::capturedLog().size();
    auto lmStudio = driver();
    // The received messages pile up over both rounds, so each round is judged by the difference.
    const qsizetype unloadsBefore = socketUnloads();
    // The socket is the next route, once the tool's group is gone.
    EXPECT_TRUE(awaitTask(lmStudio.unloadModel(server.baseUrl(), "other/qwen3-8b")));
    // Checked without a wait: the processes must be gone by the time the unload answers.
    EXPECT_TRUE(fakes.allRecordedGone());
    EXPECT_TRUE(logSinceStart().contains("[lms] unload gave up"));
    EXPECT_EQ(socketUnloads(), unloadsBefore + 1);
    EXPECT_TRUE(logSinceStart().contains("[lmstudio] evicted over the socket API"));
  }
  // The hanging tool of the last round is still in place, so with a socket error both routes fail.
  llm.script({{test::textFrame(test::authenticated(true))}, {test::textFrame(R"({"type":"rpcError","callId":1})")}});
  auto lmStudio = driver();
  EXPECT_FALSE(awaitTask(lmStudio.unloadModel(server.baseUrl(), "other/qwen3-8b")));
  EXPECT_TRUE(logSinceStart().contains("[lmstudio] not evicted by any route"));
}

TEST_F(LmStudioUnloadTest, TheHandleEndsTheUnloadAtOnce) {
  addLms("start_child\nwhile :; do sleep 1; done");
  // A 60 s tool limit leaves the handle as the thing that ends this unload.
  auto lmStudio = LmStudioDriver(LmStudioDriver::defaultOptions(), environment, LmStudioLimits{.cliUnload = 60s}, ProcessRunner(100ms));
  auto handle = CancelToken::create();
  QTimer::singleShot(300ms, handle.get(), [handle] { handle->cancel("closed"); });
  EXPECT_FALSE(awaitTask(lmStudio.unloadModel(server.baseUrl(), "other/qwen3-8b", handle)));
  // Without this, a tool that had not started could pass the next check with an empty list.
  EXPECT_FALSE(fakes.recordedPids().isEmpty());
  EXPECT_TRUE(test::waitUntil([&] { return fakes.allRecordedGone(); }, 3s));
  // A cancel is not a failed unload: no failure is logged and the socket is not tried after it.
  EXPECT_FALSE(logSinceStart().contains("[lmstudio] not evicted by any route"));
  EXPECT_EQ(llm.connections(), 0);
}

TEST_F(LmStudioUnloadTest, NothingRunsForANameThatReadsAsAnOptionOrAnotherMachine) {
  addLms("exit 0");
  auto lmStudio = driver();
  EXPECT_FALSE(awaitTask(lmStudio.unloadModel(server.baseUrl(), "-rf")));
  EXPECT_FALSE(awaitTask(lmStudio.unloadModel(server.baseUrl(), "  ")));
  EXPECT_FALSE(awaitTask(lmStudio.unloadModel("http://192.168.1.20:1/", "other/qwen3-8b")));
  EXPECT_TRUE(fakes.recordedPids().isEmpty());
}

QList<DownloadProgress> downloadEvents(LmStudioDriver& driver, const QString& endpoint) {
  // The lambda is called in place and its closure lives until awaitTask returns, so the references
  // it captures stay valid while the coroutine is suspended.
  return awaitTask([&]() -> QCoro::Task<QList<DownloadProgress>> {
    QList<DownloadProgress> events;
    auto stream = driver.downloadModel(endpoint, "qwen/q7", nullptr);
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) events.append(*it);
    co_return events;
  }());
}

TEST_F(LmStudioUnloadTest, ADownloadWithoutTheToolOrOnAnotherMachineRunsNothing) {
  auto lmStudio = driver();
  // Has to run before addLms, while there is still no tool to find.
  const auto notSetUp = downloadEvents(lmStudio, server.baseUrl());
  ASSERT_EQ(notSetUp.size(), 1);
  EXPECT_TRUE(notSetUp[0].error.startsWith("LM Studio is installed but its command-line tool is not set up yet."));
  EXPECT_TRUE(notSetUp[0].error.contains(QString::fromUtf8("once \xE2\x80\x94 it installs `lms`")));
  addLms("exit 0");
  const auto remote = downloadEvents(lmStudio, "http://192.168.1.20:1234");
  ASSERT_EQ(remote.size(), 1);
  EXPECT_EQ(remote[0].error, remoteLmStudioRefusal("192.168.1.20", "qwen/q7"));
  EXPECT_TRUE(fakes.recordedPids().isEmpty());
}

TEST(LmsCli, TheHomesToolComesBeforePath) {
  test::FakePrograms fakes;
  fakes.add("lms", "exit 0");
  QTemporaryDir first;
  QTemporaryDir second;
  QProcessEnvironment environment;
  environment.insert("LMSTUDIO_HOME", first.path());
  environment.insert("HOME", second.path());
  // Neither home holds a tool yet, so the search falls back to PATH.
  EXPECT_EQ(findLmsCli(environment), QDir(fakes.folder()).filePath("lms"));

  ASSERT_TRUE(QDir().mkpath(first.filePath("bin/lms")));  // a folder is no tool
  ASSERT_TRUE(QDir().mkpath(second.filePath(".lmstudio/bin")));
  const QString tool = second.filePath(".lmstudio/bin/lms");
  // An empty file will do, since it is looked up and not run.
  QFile file(tool);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(findLmsCli(environment), QDir(fakes.folder()).filePath("lms"));  // not executable
  ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
  EXPECT_EQ(findLmsCli(environment), tool);
}

} // namespace
} // namespace corvane::runtimes

namespace corvane::runtimes {
namespace {

class LmsDownloadTest : public LmStudioUnloadTest {
 protected:
  LmStudioDriver downloader(std::chrono::milliseconds stall) const {
    return LmStudioDriver(LmStudioDriver::defaultOptions(), environment,
                          LmStudioLimits{.cliUnload = 400ms, .socketUnload = 1s, .load = 1s, .downloadStall = stall}, ProcessRunner(100ms));
  }
  QList<DownloadProgress> download(std::chrono::milliseconds stall, const QString& model = "qwen/q7") const {
    // Kept in a local so that the driver outlives the stream.
    auto lmStudio = downloader(stall);
    return awaitTask([&]() -> QCoro::Task<QList<DownloadProgress>> {
      QList<DownloadProgress> events;
      auto stream = lmStudio.downloadModel(server.baseUrl(), model, nullptr);
      for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) events.append(*it);
      co_return events;
    }());
  }
};

TEST_F(LmsDownloadTest, EachEndingOfTheToolGivesItsLastEvent) {
  struct Case {
    const char* name;
    QString body;
    QString error;  // of the last event; empty: it is the success event
    bool stalled;
  };
  // The stall limit is 400 ms. The error line ends the download while the tool still loops, and
  // the silent case is stopped by the limit. The complete case sleeps 1 s after 4 of 4 GiB, well
  // past the limit, and must still succeed.
  const QList<Case> cases = {
      {"exit 1 with standard error", "echo '  disk busy ' >&2; exit 1", "lms get qwen/q7 failed (exit 1): disk busy", false},
      {"exit 3 without it", "exit 3", "lms get qwen/q7 failed (exit 3).", false},
      {"an error line", "echo 'Downloading 10%'; echo 'Error: no space left on device'; while :; do sleep 1; done",
       "Error: no space left on device", false},
      {"silence past the stall limit", "echo '1 GiB / 4 GiB'; start_child\nwhile :; do sleep 1; done",
       "LM Studio reported no download progress for 5 minutes. The transfer belongs to the LM Studio app, not to this one \u2014 "
       "open its Downloads panel, cancel or retry the stalled qwen/q7 job there, then start this download again.",
       true},
      // Once all bytes are in, the tool may take its time to finish.
      {"complete, silent, then exit 0", "printf '1.5 GiB / 4 GiB\\r'; echo '4 GiB / 4 GiB'; sleep 1; exit 0", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addLms(c.body);
    const QList<DownloadProgress> events = download(400ms);
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.first().step, "starting download of qwen/q7");
    EXPECT_EQ(events.last().error, c.error);
    EXPECT_EQ(events.last().stalled, c.stalled);
    EXPECT_EQ(events.last().finished, c.error.isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return fakes.allRecordedGone(); }, 3s));
  }
  // The file holds one line per case, so just its start is compared.
  EXPECT_TRUE(arguments().startsWith("get qwen/q7 -y"));
}

TEST_F(LmsDownloadTest, ProgressArrivesAsTheToolPrintsIt) {
  addLms("printf '1.5 GiB / 4 GiB\\r'; sleep 0.2; printf '4 GiB / 4 GiB\\n'; exit 0");
  const QList<DownloadProgress> events = download(5s);
  // The start, two progress lines and the success. The first progress line ends in a carriage
  // return, so that must end a line as a newline does.
  ASSERT_EQ(events.size(), 4);
  // 1.5 times 1024 cubed; the total on the next line is 4 times 1024 cubed.
  EXPECT_EQ(events[1].bytesDone, 1610612736);
  EXPECT_EQ(events[1].bytesTotal, 4294967296);
  EXPECT_EQ(events[2].progressText, "4 GiB / 4 GiB");
  EXPECT_EQ(events[3].step, "success");
}

TEST_F(LmsDownloadTest, DroppingTheStreamLeavesNoProcess) {
  addLms("echo '1 GiB / 4 GiB'; start_child\nwhile :; do sleep 1; done");
  // A 60 s stall limit is out of reach here, so dropping the stream is what must end the tool.
  auto lmStudio = downloader(60s);
  awaitTask([&]() -> QCoro::Task<> {
    auto stream = lmStudio.downloadModel(server.baseUrl(), "qwen/q7", nullptr);
    // The first event is the starting step, so the progress needs one more.
    auto it = co_await stream.begin();
    co_await ++it;  // the progress line
    EXPECT_EQ((*it).bytesDone, 1073741824);
  }());
  EXPECT_FALSE(fakes.recordedPids().isEmpty());
  EXPECT_TRUE(test::waitUntil([&] { return fakes.allRecordedGone(); }, 3s));
}

TEST_F(LmsDownloadTest, ANameThatReadsAsAnOptionRunsNothing) {
  addLms("exit 0");
  const QList<DownloadProgress> events = download(5s, "--yes");
  // The name is refused before the starting step, so the error is the sole event.
  ASSERT_EQ(events.size(), 1);
  EXPECT_FALSE(events[0].error.isEmpty());
  EXPECT_TRUE(fakes.recordedPids().isEmpty());
}

} // namespace
} // namespace corvane::runtimes
