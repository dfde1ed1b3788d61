/*
 * Drives the unloading of local models, in use and at exit, with a loopback HTTP server answering
 * as Ollama and an in-process driver as LM Studio. An unload asks the runtime named by the
 * provider id, then, if chasing is on, the other runtime, and last frees what Ollama lists at
 * /api/ps. The activity registry is filled and emptied around that work, so the tests check it for
 * leftovers. In the parameterised fixtures the driver factory sets the LM Studio pointer, so null
 * afterwards means that driver was not even built.
 */
#include "runtimes/exit_unload.h"
#include "runtimes/lm_studio_socket.h"
#include "runtimes/model_activities.h"
#include "runtimes/model_unload.h"
#include "runtimes/ollama_driver.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/loopback_http_server.h"
#include "support/ollama_unloads.h"
#include "support/wait_until.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
// The unload's steps are debug lines.
const char kBuildLogLevel[] = "debug";
} // namespace corvane

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::CannedResponse;

// Five calls publish four times: A, B, A again once B has ended, then none. The second end(b)
// publishes nothing and leaves A in place, so ending an id twice does not disturb what is still
// running.
TEST(ModelActivities, TheNewestRunningActivityIsShownAndEndingTwiceChangesNothing) {
  ModelActivities registry;
  QList<std::optional<QString>> published;
  QObject::connect(&registry, &ModelActivities::changed, [&](const std::optional<ModelActivity>& current) {
    published.append(current ? std::optional(current->model) : std::nullopt);
  });
  const int a = registry.begin({ModelActivity::Kind::loading, "A", {}});
  const int b = registry.begin({ModelActivity::Kind::unloading, "B", {}});
  EXPECT_EQ(registry.current()->model, "B");
  registry.end(b);
  EXPECT_EQ(registry.current()->model, "A");
  registry.end(b);
  registry.end(a);
  EXPECT_FALSE(registry.current());
  EXPECT_EQ(published, (QList<std::optional<QString>>{"A", "B", "A", std::nullopt}));
}

TEST(ModelActivities, Titles) {
  EXPECT_EQ(activityTitle({ModelActivity::Kind::loading, "m", {}}), "Loading m into memory…");
  EXPECT_EQ(activityTitle({ModelActivity::Kind::unloading, "m", {}}), "Unloading m from memory…");
  EXPECT_EQ(activityTitle({ModelActivity::Kind::offloaded, "m", {}}), "Answering with m on the CPU…");
}

TEST(ModelActivities, AThrowingActionStillEnds) {
  ModelActivities registry;
  auto failing = [&]() -> QCoro::Task<int> {
    EXPECT_TRUE(registry.current());
    throw StateError("no");
    // Not reached, but this keyword is what makes the lambda a coroutine: the exception is kept in
    // the task and rises where the task is awaited. Without it the throw would happen in a plain
    // function call.
    co_return 1;
  };
  EXPECT_THROW(awaitTask(trackModelActivity("m", failing, ModelActivity::Kind::loading, registry)), StateError);
  EXPECT_FALSE(registry.current());
  auto working = []() -> QCoro::Task<int> { co_return 7; };
  EXPECT_EQ(awaitTask(trackModelActivity("m", working, ModelActivity::Kind::loading, registry)), 7);
}

// Stands in for LM Studio: declines every unload and holds nothing, never answers until its
// request is canceled, or throws.
class StandInRuntime : public LocalRuntimeDriver {
 public:
  // declines and throws act at once. hangs waits for the cancel token and then answers as declines
  // does, with false or an empty list.
  enum class Behaviour { declines, hangs, throws };
  explicit StandInRuntime(Behaviour behaviour) : behaviour_(behaviour) {}
  QCoro::Task<bool> isReachable(QString, std::shared_ptr<CancelToken>) override { co_return false; }
  QCoro::Task<QMap<QString, qint64>> modelSizes(QString, std::shared_ptr<CancelToken>) override { co_return {}; }
  QCoro::Task<bool> isModelInstalled(QString, QString, std::shared_ptr<CancelToken>) override { co_return false; }
  QCoro::AsyncGenerator<DownloadProgress> downloadModel(QString, QString, std::shared_ptr<CancelToken>) override { co_return; }
  QCoro::Task<QList<ActiveDownload>> activeDownloads(QString) override { co_return {}; }
  QCoro::Task<QStringList> residentModels(QString, std::shared_ptr<CancelToken> cancel) override {
    co_await untilCanceled(cancel);
    co_return QStringList();
  }
  QCoro::Task<bool> unloadModel(QString, QString, std::shared_ptr<CancelToken> cancel) override {
    // Counted before the wait and the throw, so an attempt that is cut off or fails still shows in
    // the count.
    ++unloads;
    co_await untilCanceled(cancel);
    if (behaviour_ == Behaviour::throws) throw StateError("the runtime went away");
    co_return false;
  }
  QCoro::Task<PartialClearResult> removePartialDownload(QString, QString) override { co_return {}; }
  bool supportsDownloads(const QString&) const override { return false; }
  int unloads = 0;

 private:
  QCoro::Task<> untilCanceled(std::shared_ptr<CancelToken> cancel) {
    // The token is tested first because a cancelled signal that has already gone out would not
    // wake a wait begun afterwards. With a null token there is nothing to wait for, so even hangs
    // returns at once.
    if (behaviour_ == Behaviour::hangs && cancel && !cancel->isCancelled()) co_await qCoro(cancel.get(), &CancelToken::cancelled);
  }
  Behaviour behaviour_;
};

class ModelUnloadTest : public ::testing::TestWithParam<bool> {
 protected:
  ModelUnloadTest() { test::capturedLog(); }
  QString endpoint() const { return server.baseUrl() + "v1"; }
  QStringList unloadedModels() const { return test::ollamaUnloads(server); }
  test::LoopbackHttpServer server{false};
  // Borrowed: the factory below hands the driver itself over to its caller. The pointer stays null
  // until that factory has run.
  StandInRuntime* lmStudio = nullptr;
  LocalRuntimeDrivers drivers{[] { return std::make_unique<OllamaDriver>(); },
                              [this] {
                                auto driver = std::make_unique<StandInRuntime>(GetParam() ? StandInRuntime::Behaviour::hangs : StandInRuntime::Behaviour::declines);
                                lmStudio = driver.get();
                                return driver;
                              }};
  ModelActivities activities;
  ModelUnloader unloader{drivers, activities, 300ms};
};

TEST_P(ModelUnloadTest, WhenBothRuntimesDeclineTheSweepFreesWhatOllamaHoldsInMemory) {
  server.script("/api/generate", {{.body = R"({"done":false})"}, {.body = R"({"done":true})"}});
  server.respond("/api/ps", {.body = R"({"models":[{"name":"a:1"},{"name":"b:2"}]})"});
  QStringList titles;
  QObject::connect(&activities, &ModelActivities::changed, [&](const std::optional<ModelActivity>& current) {
    titles << (current ? activityTitle(*current) : QString("none"));
  });
  EXPECT_TRUE(awaitTask(unloader.runModelUnload(endpoint(), "qwen2.5:7b", "ollama")));
  EXPECT_EQ(unloadedModels(), (QStringList{"qwen2.5:7b", "a:1", "b:2"}));
  EXPECT_EQ(lmStudio->unloads, 1);
  EXPECT_EQ(titles, (QStringList{"Unloading qwen2.5:7b from memory…", "none"}));
  const QString log = test::capturedLog();
  EXPECT_TRUE(log.contains("[unload] declined"));
  EXPECT_TRUE(log.contains("[unload] freed a resident model"));
  EXPECT_EQ(log.contains("[unload] failed"), GetParam());
}

TEST_P(ModelUnloadTest, WithoutChasingOnlyTheLabelledRuntimeIsAskedAndNothingIsSwept) {
  server.respond("/api/generate", {.body = R"({"done":false})"});
  EXPECT_FALSE(awaitTask(unloader.runModelUnload(endpoint(), "qwen2.5:7b", "ollama", false)));
  EXPECT_EQ(server.requestedPaths(), (QList<QByteArray>{"/api/generate"}));
  EXPECT_EQ(lmStudio, nullptr);
  EXPECT_TRUE(test::capturedLog().contains("[unload] not freed, and not chasing further"));
  EXPECT_FALSE(activities.current());
}

INSTANTIATE_TEST_SUITE_P(LmStudioDeclinesOrHangs, ModelUnloadTest, ::testing::Bool());

class SilentServerUnload : public ::testing::Test {
 protected:
  // The server takes the request and sends no reply, so the unload has to end by its own limit or
  // by the caller's token.
  SilentServerUnload() { server.respond("/api/generate", {.silent = true}); }
  test::LoopbackHttpServer server{false};
  LocalRuntimeDrivers drivers = LocalRuntimeDrivers::standard(LmStudioSocket::defaultPasskey());
  ModelActivities activities;
};

TEST_F(SilentServerUnload, ARequestIsDroppedAtTheLimitAndItsConnectionClosed) {
  ModelUnloader unloader(drivers, activities, 300ms);
  EXPECT_FALSE(awaitTask(unloader.runModelUnload(server.baseUrl(), "m", "ollama", false)));
  // The server may notice the close after the unload has returned, so the count is polled rather
  // than read once.
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 3s));
  EXPECT_FALSE(activities.current());
}

TEST_F(SilentServerUnload, ACanceledCallerGetsNotFreedAtOnce) {
  // With a limit of 30 s, an end within 5 s has to come from the cancel at 100 ms.
  ModelUnloader unloader(drivers, activities, 30s);
  auto handle = CancelToken::create();
  QTimer::singleShot(100, [&] { handle->cancel("closing"); });
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(awaitTask(unloader.runModelUnload(server.baseUrl(), "m", "ollama", true, handle)));
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 3s));
  // Chasing is on here, yet the cancel stops it: no /api/ps request follows the first unload.
  EXPECT_EQ(server.requestedPaths(), (QList<QByteArray>{"/api/generate"}));
}

// At exit, against Ollama on this machine and an LM Studio stand-in.
class ExitUnloadTest : public ::testing::TestWithParam<StandInRuntime::Behaviour> {
 protected:
  ExitUnloadTest() : logStart(test::capturedLog().size()) {}
  QString endpoint() const { return server.baseUrl() + "v1"; }
  // The paths asked for, and the models Ollama was asked to unload.
  std::pair<QList<QByteArray>, QStringList> requests() const { return {server.requestedPaths(), test::ollamaUnloads(server)}; }
  // Sets both sources of a model to unload before the exit runs: the current settings and the last
  // model loaded, where nullopt means none. An exception leaving unloadModelsOnExit would rise
  // from awaitTask and fail the test.
  void exitWith(const AiSettings& current, std::optional<StaleLoadedModel> last) {
    settings = current;
    lastLoaded.set(std::move(last));
    awaitTask(exitUnloader.unloadModelsOnExit());
    EXPECT_FALSE(activities.current());
  }

  test::LoopbackHttpServer server{false};
  StandInRuntime* lmStudio = nullptr;
  LocalRuntimeDrivers drivers{[] { return std::make_unique<OllamaDriver>(); },
                              [this] {
                                auto driver = std::make_unique<StandInRuntime>(GetParam());
                                lmStudio = driver.get();
                                return driver;
                              }};
  ModelActivities activities;
  // The chase's own limit is longer than the step's, so only the step's cuts a hung request.
  ModelUnloader unloader{drivers, activities, 30s};
  LastLoadedLocalModel lastLoaded;
  AiSettings settings;
  // The settings are read through a function, so exitWith can replace them after construction. The
  // 400 ms limit applies to each unload step separately.
  LocalModelsExitUnloader exitUnloader{unloader, lastLoaded, [this] { return settings; }, 400ms};
  // Log length before the test body. Searching from here keeps a matching line of an earlier test
  // from counting.
  qsizetype logStart;
};

TEST_P(ExitUnloadTest, TheModelInUseIsUnloadedOnceWithoutChasing) {
  server.respond("/api/generate", {.body = R"({"done":false})"});
  // Trimmed, " m " is the model that was loaded last, on the same provider and address, so both
  // sources fold into one request.
  exitWith(AiSettings::defaults().copyWith({.baseUrl = endpoint(), .model = " m ", .providerId = "ollama"}),
           StaleLoadedModel{"ollama", endpoint(), "m"});
  EXPECT_EQ(requests(), (std::pair{QList<QByteArray>{"/api/generate"}, QStringList{"m"}}));
  EXPECT_EQ(lmStudio, nullptr);
}

TEST_P(ExitUnloadTest, AnotherSettingsModelIsChasedAfterTheLastOneAndEveryFailureStaysInside) {
  server.respond("/api/generate", {.body = R"({"done":false})"});
  server.respond("/api/ps", {.body = R"({"models":[]})"});
  QElapsedTimer clock;
  clock.start();
  // The last model was LM Studio's: the stand-in declines, hangs past the step or throws.
  exitWith(AiSettings::defaults().copyWith({.baseUrl = endpoint(), .model = "b", .providerId = "ollama"}),
           StaleLoadedModel{"lmstudio", endpoint(), "a"});
  const bool hangs = GetParam() == StandInRuntime::Behaviour::hangs;
  // Ollama is asked for "b" first; a hung stand-in is cut at the second step's limit before
  // the sweep, else Ollama's memory is swept.
  const QList<QByteArray> paths = hangs ? QList<QByteArray>{"/api/generate"} : QList<QByteArray>{"/api/generate", "/api/ps"};
  EXPECT_EQ(requests(), (std::pair{paths, QStringList{"b"}}));
  EXPECT_EQ(lmStudio->unloads, 2);
  EXPECT_EQ(test::capturedLog().mid(logStart).contains("[exit] unload did not complete model=a err=TimeoutException"), hangs);
  // 5 s lies well above two 400 ms steps and far below the unloader's own 30 s, so a hung run
  // passes just if the step limit did the cutting.
  EXPECT_LT(clock.elapsed(), 5000);
}

TEST_P(ExitUnloadTest, NothingIsUnloadedWithoutALocalModel) {
  // Two ways to have nothing to unload: a provider that is not local, and a local one whose model
  // name is blank after trimming.
  exitWith(AiSettings::defaults().copyWith({.baseUrl = "https://api.openai.com/v1", .model = "gpt", .providerId = "openai"}),
           std::nullopt);
  exitWith(AiSettings::defaults().copyWith({.baseUrl = endpoint(), .model = "  ", .providerId = "ollama"}), std::nullopt);
  EXPECT_TRUE(server.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(LmStudioDeclinesHangsOrThrows, ExitUnloadTest,
                         ::testing::Values(StandInRuntime::Behaviour::declines, StandInRuntime::Behaviour::hangs,
                                           StandInRuntime::Behaviour::throws));

} // namespace
} // namespace corvane::runtimes
