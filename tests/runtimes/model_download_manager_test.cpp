/*
 * Runs the download manager with its real runtime drivers against loopback HTTP servers and a
 * scripted "lms" program. The fixture gives the manager a clock and a ticker moved by hand and
 * records status changes from its signal, so tests can compare whole status sequences. A download
 * is either awaited directly or started in the background, with its answer stored in a map. The
 * Ollama tests follow pulls, queueing and canceling; the LM Studio tests also grow a partial file
 * on disk and tick the manager to make it look. The last tests check the rate and time arithmetic
 * alone.
 */
#include "runtimes/downloads/model_download_manager.h"
#include "runtimes/lm_studio_driver.h"
#include "runtimes/ollama_driver.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/fake_programs.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include "app/log/errors.h"
#include "app/log/fire_and_forget.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <unistd.h>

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

// A fixed UTC instant in milliseconds, so times stored in records can be compared exactly.
const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, QTimeZone::utc());

// A clock the test moves and a ticker the test fires.
struct FakeTime {
  QDateTime now = kStart;
  QList<std::function<void()>> ticks;
  int subscriptions = 0;

  // The interval is ignored: ticks come only from tick(). The returned handle is the subscription,
  // and destroying it stops the ticks. The lambdas hold a pointer to this object, so it must
  // outlive the manager that keeps the handle.
  DownloadTicker ticker() {
    return [this](std::chrono::milliseconds, std::function<void()> tick) -> std::unique_ptr<QObject> {
      ++subscriptions;
      // Replaces the earlier callback instead of adding to it, so at most one is active.
      ticks = {std::move(tick)};
      auto handle = std::make_unique<QObject>();
      // QObject emits destroyed from its destructor, so the manager needs no separate call to
      // unsubscribe.
      QObject::connect(handle.get(), &QObject::destroyed, [this] { ticks.clear(); });
      return handle;
    };
  }
  void tick() {
    // Works on a copy, because a tick may make the manager drop its handle, which clears the list
    // during the loop.
    const auto pending = ticks;
    for (const auto& tick : pending) tick();
  }
};

// The pull stream is one JSON object per line, so the line end is part of each message.
QByteArray pullLine(const char* json) { return QByteArray(json) + "\n"; }

// Builds Ollama's model listing with a comma before each entry but the first; no models gives a
// valid empty array.
QByteArray tagsListing(const QStringList& models) {
  QByteArray body = R"({"models":[)";
  for (qsizetype i = 0; i < models.size(); ++i)
    body += (i ? "," : "") + QStringLiteral(R"({"name":"%1","size":10})").arg(models[i]).toUtf8();
  return body + "]}";
}

// Members are destroyed in reverse order, so the clock, servers and drivers, which the manager
// uses by pointer or reference, have to be declared before it.
class ModelDownloadManagerTest : public ::testing::Test {
 protected:
  ModelDownloadManagerTest() {
    test::capturedLog();
    // Both home variables point into the temporary folder, so the LM Studio driver looks for
    // models there and not in the real home of whoever runs the tests.
    environment.insert("LMSTUDIO_HOME", home.path());
    environment.insert("HOME", home.path());
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    QObject::connect(&manager, &ModelDownloadManager::changed, [this](const DownloadRegistry& registry, const QList<DownloadKey>&) {
      for (const ModelDownload& download : registry.downloads) {
        // Keyed by the model name alone, so one test must not use the same name under two
        // runtimes.
        QList<DownloadStatus>& seen = statuses[download.key.model];
        // The signal also comes for mere progress. Adding a status only when it differs from the
        // last turns many "downloading" updates into one entry.
        if (seen.isEmpty() || seen.last() != download.status) seen.append(download.status);
      }
    });
  }
  // The callers still waiting hear their answers while the fixture lives.
  ~ModelDownloadManagerTest() override {
    // The maps of statuses and results are declared after the manager and so are destroyed before
    // it. Disposing here, while they still exist, keeps late signals and answers from writing to
    // dead members.
    manager.dispose();
    // The condition never holds, so this waits the full 100 ms and gives suspended callers time to
    // resume.
    waitUntil([] { return false; }, 100ms);
  }

  QString ollama() const { return ollamaServer.baseUrl(); }
  QString lmStudio() const { return lmStudioServer.baseUrl() + "v1"; }
  const ModelDownload* record(const QString& model, const QString& runtime = "ollama") const {
    // Null as long as the key has no record, so waits for a new download test for that first. Look
    // the record up again after each wait, as a pointer from before may no longer show the current
    // state.
    return manager.registry().find({model, runtime});
  }
  // Starts without waiting; the result lands in `results`.
  void begin(const QString& model, const QString& runtime = "ollama") {
    // The lambda captures nothing and takes everything as parameters: a coroutine copies its
    // parameters into its own frame, while captures would die with the temporary lambda at its
    // first suspension.
    fireAndForget([](ModelDownloadManager* m, QString endpoint, QString model, QString runtime, QMap<QString, bool>* results) -> QCoro::Task<> {
      const bool done = co_await m->start(endpoint, model, runtime);
      // Runs only when start() has finished, so a missing entry means the caller is still waiting.
      // Starting the same model again overwrites the earlier answer.
      results->insert(model, done);
    }(&manager, runtime == "ollama" ? ollama() : lmStudio(), model, runtime, &results));
  }
  // A pull that reports bytes slowly and never ends on its own.
  static CannedResponse slowPull() {
    QByteArray body = pullLine(R"({"status":"pulling manifest"})");
    // The count stops at 50 of 100, so the pull is never complete while a test looks at it.
    for (int i = 1; i <= 50; ++i) body += pullLine(QStringLiteral(R"({"status":"pulling ab","completed":%1,"total":100})").arg(i).toUtf8());
    QList<qsizetype> cuts;
    // Cuts after each line end, so every JSON line is sent on its own. With 51 lines and a 200 ms
    // pause, progress goes on for about ten seconds, after which the connection is held open.
    for (qsizetype at = body.indexOf('\n'); at >= 0; at = body.indexOf('\n', at + 1)) cuts.append(at + 1);
    return {.body = body, .sendLength = false, .cuts = cuts, .pause = 200ms, .chunked = true, .ending = CannedResponse::Ending::hold};
  }

  LoopbackHttpServer ollamaServer{false};
  LoopbackHttpServer lmStudioServer{false};
  QTemporaryDir home;
  QProcessEnvironment environment;
  FakeTime time;
  LocalRuntimeDrivers drivers{[] { return std::make_unique<OllamaDriver>(); },
                              [this] {
                                return std::make_unique<LmStudioDriver>(LmStudioDriver::defaultOptions(), environment, LmStudioLimits{},
                                                                        ProcessRunner(100ms));
                              }};
  // The manager keeps the address of the drivers and calls back into the fake clock; it owns
  // neither.
  ModelDownloadManager manager{{.drivers = &drivers, .clock = [this] { return time.now; }, .ticker = time.ticker()}};
  QMap<QString, QList<DownloadStatus>> statuses;
  QMap<QString, bool> results;
};

using S = DownloadStatus;

// The end of the pull does not decide the outcome; the model listing asked for afterwards does. A
// pull without a "success" line still completes if the model is listed, and one with it fails if
// the listing cannot be read. A reported error goes straight to failed, without finalising.
TEST_F(ModelDownloadManagerTest, OllamaTransfersEndAsTheirPullAndTheInventorySay) {
  struct Case {
    const char* name;
    QByteArray pull;
    QByteArray tags;
    QList<DownloadStatus> statuses;
    // Empty means the message is not compared, not that there must be none.
    std::optional<QString> error;
  };
  const QByteArray progress = pullLine(R"({"status":"pulling manifest"})") +
                              pullLine(R"({"status":"pulling ab","completed":40,"total":100})") +
                              pullLine(R"({"status":"pulling ab","completed":100,"total":100})");
  const QString missing = "The download finished but Ollama still reports qwen2.5:7b as missing. Try again, or check its Downloads panel for an error.";
  const QList<Case> cases = {
      {"finished and listed", progress + pullLine(R"({"status":"success"})"), tagsListing({"qwen2.5:7b"}),
       {S::queued, S::resolving, S::downloading, S::finalising, S::completed}, std::nullopt},
      {"ended without a finished event, listed", progress, tagsListing({"qwen2.5:7b"}),
       {S::queued, S::resolving, S::downloading, S::finalising, S::completed}, std::nullopt},
      {"ended without a finished event, not listed", progress, tagsListing({"other"}),
       {S::queued, S::resolving, S::downloading, S::finalising, S::failed}, missing},
      // The runtime cannot be asked: the model is not shown as downloaded.
      {"finished but the check fails", progress + pullLine(R"({"status":"success"})"), "not json",
       {S::queued, S::resolving, S::downloading, S::finalising, S::failed}, missing},
      {"the disk is full", pullLine(R"({"status":"pulling ab","completed":40,"total":100})") +
                               pullLine(R"({"error":"write /models/blobs: no space left on device"})"),
       tagsListing({}), {S::queued, S::resolving, S::downloading, S::failed}, "write /models/blobs: no space left on device"},
      {"an error without text", pullLine(R"({"error":""})") , tagsListing({}), {S::queued, S::resolving, S::failed}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case has its own server, so no canned answer is left over from the last one. The model
    // stays the same, so every start after the first also shows that an ended download can be
    // started again from queued.
    LoopbackHttpServer server(false);
    server.respond("/api/pull", {.body = c.pull});
    server.respond("/api/tags", {.body = c.tags});
    statuses.clear();
    const bool done = awaitTask(manager.start(server.baseUrl(), "qwen2.5:7b", "ollama"));
    const ModelDownload* download = record("qwen2.5:7b");
    ASSERT_TRUE(download) << c.name;
    EXPECT_EQ(statuses["qwen2.5:7b"], c.statuses) << c.name;
    // The awaited answer is true only for a completed download, which ties the return value to the
    // last status.
    EXPECT_EQ(done, c.statuses.last() == S::completed) << c.name;
    EXPECT_FALSE(download->running) << c.name;
    if (c.error) {
      EXPECT_EQ(download->errorMessage, c.error) << c.name;
    }
    if (done) {
      EXPECT_EQ(download->statusText, "downloaded") << c.name;
    }
  }
}

TEST_F(ModelDownloadManagerTest, ATransferWithoutAnErrorTextFailsWithTheDefaultText) {
  // An error event whose text is empty is no error for the driver; a stream that fails is.
  ollamaServer.respond("/api/pull", {.status = 500, .body = "{}"});
  EXPECT_FALSE(awaitTask(manager.start(ollama(), "qwen2.5:7b", "ollama")));
  ASSERT_TRUE(record("qwen2.5:7b"));
  EXPECT_EQ(record("qwen2.5:7b")->status, S::failed);
  // Pins only that some text is there for the user, not its wording.
  EXPECT_FALSE(record("qwen2.5:7b")->errorMessage->isEmpty());
}

TEST_F(ModelDownloadManagerTest, TwoRunAtOnceTheThirdQueuesAndCancelClosesThePull) {
  ollamaServer.respond("/api/pull", slowPull());
  ollamaServer.respond("/api/tags", {.body = tagsListing({})});
  // Two downloads may run at once, so "a" and "b" take the slots and "c" has to wait.
  begin("a");
  begin("b");
  begin("c");
  ASSERT_TRUE(waitUntil([&] { return record("c") != nullptr; }));
  EXPECT_EQ(record("c")->status, S::queued);
  EXPECT_EQ(record("c")->statusText, "queued");
  EXPECT_EQ(manager.registry().queue, (QList<DownloadKey>{{"c", "ollama"}}));
  // Starting an active key again starts nothing.
  begin("a");
  // Waiting for a second progress value gives the repeated start of "a" time to open a connection
  // of its own; the count of two below shows that it did not.
  ASSERT_TRUE(waitUntil([&] { return record("a")->bytesDone.value_or(0) >= 2; }));
  EXPECT_EQ(ollamaServer.connections(), 2);
  EXPECT_EQ(record("a")->status, S::downloading);
  EXPECT_EQ(record("a")->samples.samples().size() >= 2, true);

  awaitTask(manager.cancel({"a", "ollama"}));
  EXPECT_EQ(record("a")->status, S::canceled);
  EXPECT_EQ(record("a")->statusText,
            "Canceled. Ollama keeps the layers it already fetched, so downloading again resumes rather than starting over.");
  // The server counts a connection closed before its answer ended, so canceling really stops the
  // transfer and does not just change the record.
  EXPECT_TRUE(waitUntil([&] { return ollamaServer.earlyCloses() == 1; }));
  // The freed slot goes to the queued download.
  EXPECT_TRUE(waitUntil([&] { return record("c")->status == S::downloading; }));
  EXPECT_TRUE(manager.registry().queue.isEmpty());
  EXPECT_TRUE(waitUntil([&] { return results.contains("a"); }));
  // A canceled download answers its waiting caller with false instead of leaving it suspended.
  EXPECT_FALSE(results["a"]);

  // A fourth queues; canceling it never reaches the runtime.
  begin("d");
  ASSERT_TRUE(waitUntil([&] { return record("d") != nullptr; }));
  // Counted before the cancel, so the comparison below shows that canceling a queued download
  // sends nothing.
  const int requests = ollamaServer.requests().size();
  awaitTask(manager.cancel({"d", "ollama"}));
  EXPECT_EQ(record("d")->status, S::canceled);
  EXPECT_EQ(record("d")->statusText, "Removed from the queue. Nothing had started.");
  EXPECT_EQ(ollamaServer.requests().size(), requests);

  // Started again, a canceled one is a new record.
  time.now = kStart.addSecs(60);
  begin("a");
  // "b" and "c" hold both slots by now, so the restarted "a" stays queued long enough to be seen.
  ASSERT_TRUE(waitUntil([&] { return record("a")->status == S::queued; }));
  EXPECT_EQ(record("a")->startedAt, time.now);
  EXPECT_EQ(record("a")->origin, DownloadOrigin::user);
}

TEST_F(ModelDownloadManagerTest, ARemoteLmStudioIsRefusedAtOnce) {
  // The host is not this machine, where the "lms" tool would have to run, so the start fails
  // without waiting for any transfer.
  EXPECT_FALSE(awaitTask(manager.start("http://studio.example:1234/v1", "qwen/qwen2.5-7b", "lmstudio")));
  const ModelDownload* download = record("qwen/qwen2.5-7b", "lmstudio");
  EXPECT_EQ(download->status, S::failed);
  EXPECT_EQ(download->errorMessage,
            "Cannot download models on a remote LM Studio host. Download \"qwen/qwen2.5-7b\" in LM Studio on studio.example, then press Save again.");
  // Even a refused download gets a full record, with the name and size taken from the model's
  // catalogue row.
  EXPECT_EQ(download->displayName, "Qwen 2.5 (7B)");
  EXPECT_EQ(download->expectedBytes, 4683251727);
}

TEST_F(ModelDownloadManagerTest, DeletingOllamaPartialDataCancelsAndExplainsTheSharedCache) {
  ollamaServer.respond("/api/pull", slowPull());
  begin("qwen2.5:7b");
  ASSERT_TRUE(waitUntil([&] { return record("qwen2.5:7b")->status == S::downloading; }));
  const PartialClearResult result = awaitTask(manager.deletePartialData({"qwen2.5:7b", "ollama"}, ollama()));
  // Unsupported means only that no data was deleted: the running pull is canceled all the same,
  // and the status text gives the reason.
  EXPECT_FALSE(result.supported);
  EXPECT_EQ(record("qwen2.5:7b")->status, S::canceled);
  EXPECT_EQ(record("qwen2.5:7b")->statusText,
            "Ollama keeps its partly downloaded layers in a shared cache that cannot be cleared per model \u2014 it reuses them to "
            "resume, so downloading again picks up where this stopped.");
}

class LmStudioDownloadTest : public ModelDownloadManagerTest {
 protected:
  LmStudioDownloadTest() {
    lmStudioServer.respond("/api/v0/models", {.body = R"({"data":[]})"});
    // The folder below "models" follows the model id, which is how a partial file is matched to
    // its download.
    QDir(home.path()).mkpath("models/qwen/qwen2.5-7b");
    // "lms get" reports progress and keeps running; the partial file is the test's to grow.
    fakes.add("lms", "start_child\necho 'Resolving model'\nfor i in 1 2 3 4 5 6 7 8 9; do echo \"${i}0%\"; sleep 1; done\nsleep 100");
  }
  QString partial() const { return home.filePath("models/qwen/qwen2.5-7b/model.gguf.part"); }
  // Append creates the file on first use and adds to it afterwards, so sizes sum up: 1000 and then
  // 500 bytes make 1500.
  void grow(int bytes) {
    QFile file(partial());
    file.open(QIODevice::Append);
    file.write(QByteArray(bytes, 'x'));
  }
  void setModified(const QDateTime& at) {
    QFile file(partial());
    // Qt sets a file time only on an open file, and ReadWrite opens it without cutting its
    // content. Call this after the last write, since writing renews the time.
    file.open(QIODevice::ReadWrite);
    file.setFileTime(at, QFileDevice::FileModificationTime);
  }
  test::FakePrograms fakes;
  const DownloadKey key{"qwen/qwen2.5-7b", "lmstudio"};
};

TEST_F(LmStudioDownloadTest, DetachEndsTheToolTheWatchFollowsThePartialFileAndReattachQueues) {
  begin(key.model, "lmstudio");
  ASSERT_TRUE(waitUntil([&] { return record(key.model, "lmstudio") && record(key.model, "lmstudio")->status == S::downloading; }));
  // Waits for the tool and its child to be recorded; otherwise the later check that all are gone
  // could pass before the child had started.
  ASSERT_TRUE(waitUntil([&] { return fakes.recordedPids().size() == 2; }));
  grow(1000);

  awaitTask(manager.cancel(key));
  const ModelDownload* detached = record(key.model, "lmstudio");
  // Canceling gives detached here, not canceled: ending the "lms" process only stops the watching,
  // as LM Studio itself carries on the transfer.
  EXPECT_EQ(detached->status, S::detached);
  EXPECT_FALSE(detached->running);
  EXPECT_TRUE(detached->statusText.startsWith("Not watching. The transfer belongs to LM Studio"));
  EXPECT_TRUE(waitUntil([&] { return fakes.allRecordedGone(); }, 10s));
  EXPECT_TRUE(waitUntil([&] { return results.contains(key.model); }));
  EXPECT_FALSE(results[key.model]);
  ASSERT_TRUE(manager.isWatching());

  grow(500);
  // Sets the clock 30 seconds after the last write, well within the 120 seconds that still count
  // as active, so the download stays detached while its size is updated.
  time.now = QFileInfo(partial()).lastModified().toUTC().addSecs(30);
  time.tick();
  ASSERT_TRUE(waitUntil([&] { return record(key.model, "lmstudio")->bytesDone == 1500; }));
  EXPECT_EQ(record(key.model, "lmstudio")->status, S::detached);
  // Growth is stamped with the manager's clock at the tick, not with the file's own modification
  // time.
  EXPECT_EQ(record(key.model, "lmstudio")->lastProgressAt, time.now);
  // Nothing written for longer than the limit: stalled.
  time.now = time.now.addSecs(200);
  time.tick();
  ASSERT_TRUE(waitUntil([&] { return record(key.model, "lmstudio")->status == S::stalled; }));

  // A stalled download is resumed only through Reattach.
  EXPECT_FALSE(awaitTask(manager.start(lmStudio(), key.model, "lmstudio")));
  begin(key.model, "lmstudio");
  // The key is passed by value, so the coroutine has its own copy.
  fireAndForget([](ModelDownloadManager* m, DownloadKey key) -> QCoro::Task<> { co_await m->retry(key); }(&manager, key));
  ASSERT_TRUE(waitUntil([&] { return record(key.model, "lmstudio")->running; }));
  const QList<DownloadStatus>& seen = statuses[key.model];
  ASSERT_GE(seen.lastIndexOf(S::stalled), 0);
  // Looks at the status right after the last stalled one: the resumed download has to go through
  // the queue and not jump straight to running.
  EXPECT_EQ(seen.value(seen.lastIndexOf(S::stalled) + 1), S::queued);
  // Nothing is watched any more: the polling ends at its next tick.
  time.tick();
  EXPECT_TRUE(waitUntil([&] { return !manager.isWatching(); }));

  // The resumed download has started the tool again, so disposing the manager must end that
  // process as well.
  manager.dispose();
  EXPECT_TRUE(waitUntil([&] { return fakes.allRecordedGone(); }, 10s));
}

// Uses its own script, which reports 100% and exits with 0. That alone is not enough: the download
// completes only if LM Studio's inventory then lists the model.
TEST(LmStudioFinishedDownloadTest, AFinishedGetIsConfirmedByTheInventory) {
  test::capturedLog();
  struct Case {
    const char* name;
    QByteArray inventory;
    DownloadStatus status;
  };
  const QList<Case> cases = {
      {"listed", R"({"data":[{"id":"qwen/qwen2.5-7b"}]})", S::completed},
      {"not listed", R"({"data":[]})", S::failed},
  };
  for (const Case& c : cases) {
    test::FakePrograms fakes;
    fakes.add("lms", "echo '50%'\necho '100%'\nexit 0");
    LoopbackHttpServer server(false);
    server.respond("/api/v0/models", {.body = c.inventory});
    QTemporaryDir home;
    QProcessEnvironment environment;
    environment.insert("HOME", home.path());
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    LocalRuntimeDrivers drivers{[] { return std::make_unique<OllamaDriver>(); },
                                [&] { return std::make_unique<LmStudioDriver>(LmStudioDriver::defaultOptions(), environment, LmStudioLimits{},
                                                                              ProcessRunner(100ms)); }};
    // Without a clock and ticker the manager uses its defaults, which is enough as nothing here
    // depends on the time.
    ModelDownloadManager manager({.drivers = &drivers});
    const bool done = awaitTask(manager.start(server.baseUrl() + "v1", "qwen/qwen2.5-7b", "lmstudio"));
    const ModelDownload* download = manager.registry().find({"qwen/qwen2.5-7b", "lmstudio"});
    EXPECT_EQ(download->status, c.status) << c.name;
    EXPECT_EQ(done, c.status == S::completed) << c.name;
    if (c.status == S::failed) {
      EXPECT_EQ(download->errorMessage, "The download finished but LM Studio still reports qwen/qwen2.5-7b as missing. Try again, or check "
                                        "its Downloads panel for an error.") << c.name;
    }
    // Dispose first and then wait briefly, while the server, drivers and environment of this round
    // still exist.
    manager.dispose();
    waitUntil([] { return false; }, 50ms);
  }
}

// The limit is inclusive: a file written 120 seconds ago counts as still downloading, one of 121
// seconds as stalled. The second round meets the record adopted in the first, so a refresh also
// updates the status of a known transfer.
TEST_F(LmStudioDownloadTest, TransfersFoundOnDiskAreAdoptedByTheAgeOfTheirFile) {
  struct Case {
    std::chrono::seconds age;
    DownloadStatus status;
    const char* text;
  };
  const QList<Case> cases = {
      {120s, S::detached, "Already downloading in LM Studio. This app did not start it, so it can only be followed from here \u2014 cancel it in "
                          "LM Studio if you want it stopped."},
      {121s, S::stalled, "700 B downloaded earlier. LM Studio is not writing to it now."},
  };
  grow(700);
  const QDateTime modified = kStart.addSecs(-1000);
  // Has to follow grow(), whose write would set the file time to the present.
  setModified(modified);
  for (const Case& c : cases) {
    time.now = modified.addSecs(c.age.count());
    const InstalledModelsReport report = awaitTask(manager.refreshInventory(lmStudio(), "lmstudio"));
    EXPECT_TRUE(report.reachable);
    // The fallback is true, so a model missing from the report fails here too; it has to be listed
    // explicitly as not installed.
    EXPECT_FALSE(report.installed.value(key.model, true));
    const ModelDownload* adopted = record(key.model, "lmstudio");
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->status, c.status) << c.age.count();
    EXPECT_EQ(adopted->statusText, c.text) << c.age.count();
    EXPECT_EQ(adopted->origin, DownloadOrigin::adoptedFromProbe);
    EXPECT_EQ(adopted->bytesDone, 700);
    // Nobody saw the transfer begin, so the file's modification time stands in for the start.
    EXPECT_EQ(adopted->startedAt, modified);
    EXPECT_EQ(adopted->partialPath, partial());
    // Stalled transfers are watched as well, so new writes can be noticed.
    EXPECT_TRUE(manager.isWatching());
  }
}

TEST_F(LmStudioDownloadTest, DeletingPartialDataThatCannotGoKeepsTheStatusAndSaysWhy) {
  grow(1500);
  // With the clock at the time of the last write the file's age is zero, so it is adopted as
  // detached.
  time.now = QFileInfo(partial()).lastModified().toUTC();
  awaitTask(manager.refreshInventory(lmStudio(), "lmstudio"));
  ASSERT_EQ(record(key.model, "lmstudio")->status, S::detached);
  // A file that cannot go: immutable for root, else in a read-only folder.
  const QString folder = QFileInfo(partial()).absolutePath();
  const bool root = geteuid() == 0;
  // Root ignores folder permissions, so there only the immutable flag stops the deletion. For
  // other users, removing a file needs write permission on its folder, not on the file.
  if (root) ASSERT_EQ(QProcess::execute("chattr", {"+i", partial()}), 0);
  else QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  const PartialClearResult kept = awaitTask(manager.deletePartialData(key, lmStudio()));
  // Lifted before the checks, so that the second delete can succeed and the temporary folder can
  // be removed even if a check fails.
  if (root) QProcess::execute("chattr", {"-i", partial()});
  else QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(kept.left, QStringList{partial()});
  EXPECT_EQ(record(key.model, "lmstudio")->status, S::detached);
  EXPECT_EQ(record(key.model, "lmstudio")->statusText,
            "Stopped watching, but 1.5 KB is still on disk \u2014 LM Studio has the file open. Cancel the download in LM Studio, then try "
            "Delete again.");

  // The failed attempt left the record in place, so the same call can simply be repeated once the
  // file can go.
  const PartialClearResult removed = awaitTask(manager.deletePartialData(key, lmStudio()));
  EXPECT_EQ(removed.removed, QStringList{partial()});
  EXPECT_FALSE(QFile::exists(partial()));
  EXPECT_EQ(record(key.model, "lmstudio")->status, S::canceled);
  EXPECT_EQ(record(key.model, "lmstudio")->bytesDone, 0);
  EXPECT_EQ(record(key.model, "lmstudio")->statusText,
            "Stopped, and the partly downloaded file was deleted. Downloading again starts from the beginning.");
}

// added() returns a new list and leaves the old one as it was, so several cases can branch from
// the same single sample. A rate needs two samples with both time and bytes between them; without
// one there is no remaining time either.
TEST(DownloadTime, RateAndRemainingTimeNeedGrowthOverTime) {
  const DownloadProgressSamples none;
  const DownloadProgressSamples one = none.added(100, kStart);
  const DownloadProgressSamples sameInstant = one.added(200, kStart);
  const DownloadProgressSamples noGrowth = one.added(100, kStart.addSecs(1));
  const DownloadProgressSamples growing = one.added(600, kStart.addSecs(2));
  EXPECT_EQ(one.bytesPerSecond(), std::nullopt);
  EXPECT_EQ(sameInstant.bytesPerSecond(), std::nullopt);
  EXPECT_EQ(noGrowth.bytesPerSecond(), std::nullopt);
  // 500 more bytes in 2 seconds are 250 a second, so the 1000 bytes from 600 to 1600 take 4
  // seconds. With nothing left to fetch the answer is empty, not zero.
  EXPECT_EQ(growing.bytesPerSecond(), 250.0);
  EXPECT_EQ(growing.secondsRemaining(600, 1600), 4);
  EXPECT_EQ(growing.secondsRemaining(1600, 1600), std::nullopt);
  EXPECT_EQ(growing.secondsRemaining(std::nullopt, 1600), std::nullopt);
  EXPECT_EQ(noGrowth.secondsRemaining(100, 1600), std::nullopt);
  // Older than five seconds before the newest: dropped.
  const DownloadProgressSamples later = growing.added(700, kStart.addSecs(6)).added(900, kStart.addMSecs(7001));
  EXPECT_EQ(later.samples().size(), 2);
  EXPECT_EQ(later.samples().first().first, 700);
}

TEST(DownloadTime, ElapsedTimesAndTheirRange) {
  // The later time comes first; swapped arguments give a negative duration, not an error.
  EXPECT_EQ(timeBetween(kStart.addSecs(2), kStart), 2'000'000us);
  EXPECT_EQ(timeBetween(kStart, kStart.addSecs(2)), -2'000'000us);
  EXPECT_EQ(instantBefore(kStart, 1500ms), kStart.addMSecs(-1500));
  const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
  // The earliest instant allowed is 8.64 * 10^18 microseconds before the epoch, which is 100
  // million days. Exactly that much still works, and one microsecond more throws.
  EXPECT_EQ(instantBefore(epoch, std::chrono::microseconds(8'640'000'000'000'000'000LL)).toMSecsSinceEpoch(), -8'640'000'000'000'000LL);
  try {
    instantBefore(epoch, std::chrono::microseconds(8'640'000'000'000'000'001LL));
    // Reached only if nothing was thrown; without it a missing range check would pass unnoticed.
    ADD_FAILURE() << "no range error";
  } catch (const RangeError& error) {
    EXPECT_TRUE(error.message().contains("microsecondsSinceEpoch"));
  }
  // The text carries the type name before the value, so a changed prefix would fail here.
  EXPECT_EQ(downloadStatusText(DownloadStatus::finalising), "DownloadStatus.finalising");
  EXPECT_EQ(downloadOriginText(DownloadOrigin::adoptedFromProbe), "DownloadOrigin.adoptedFromProbe");
}

} // namespace
} // namespace corvane::runtimes
