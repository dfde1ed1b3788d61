/*
 * Checks how a context window is chosen for a local model so that a prompt of a given token count
 * fits. Window arithmetic comes first, then the LM Studio and Ollama fitters run against a
 * loopback server: a test sets what the server reports about the model, fits a need, and compares
 * the window, the messages sent or the limits learned. Those limits live in a ContextLimitStore
 * under a key made of endpoint, model and provider, and bound later fits. An LM Studio fit waits
 * until its store has been loaded.
 */
#include "ai/providers/ai_client.h"
#include "ai/providers/ai_errors.h"
#include "ai/providers/limits/context_limit_store.h"
#include "ai/providers/limits/model_limit_key.h"
#include "runtimes/fitting/context_windows.h"
#include "runtimes/fitting/lm_studio_context_fitter.h"
#include "runtimes/fitting/ollama_context_fitter.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/loopback_http_server.h"
#include "support/sealed_settings.h"
#include "support/scripted_llm_socket.h"
#include "support/wait_until.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using test::authenticated;
using test::awaitTask;
using test::CannedResponse;
using test::ScriptedLlmSocket;
using test::textFrame;

// The target is the need rounded up to a step of 4,096: 5,000 gives 8,192. An admitted window is
// that target cut to the bound, so a bound of 6,000 gives 6,000, and there is none when the bound
// is below the need.
TEST(ContextWindows, TargetAndAdmittedWindow) {
  EXPECT_EQ(targetWindow(1), 4096);
  EXPECT_EQ(targetWindow(4096), 4096);
  EXPECT_EQ(targetWindow(5000), 8192);
  EXPECT_EQ(admittedWindow(std::nullopt, 5000), 8192);
  EXPECT_EQ(admittedWindow(6000, 5000), 6000);
  EXPECT_EQ(admittedWindow(2000, 3000), 4096);  // a bound counts as at least one step
  EXPECT_EQ(admittedWindow(8192, 9000), std::nullopt);
  EXPECT_EQ(admittedWindow(32768, 9000), 12288);
}

TEST(SpillRetryWindow, ShedsTheSpillInTokens) {
  // 2 GB off the card at 57,344 bytes a token is 34,878 tokens: more than the window holds.
  EXPECT_EQ(spillRetryWindow(32768, 2'000'000'000, 57344), std::nullopt);
  // 2,000,000,000 / 500,000 = 4,000 tokens have to go: 32,768 - 4,000 = 28,768, rounded down to a
  // step of 4,096, is 28,672.
  EXPECT_EQ(spillRetryWindow(32768, 2'000'000'000, 500'000), 28672);
  EXPECT_EQ(spillRetryWindow(32768, 2'000'000'000, std::nullopt), std::nullopt);
  EXPECT_EQ(spillRetryWindow(32768, 2'000'000'000, 0), std::nullopt);
}

// begin returns 1, 2, 3 and so on as the handle. end ignores it and only lowers the count, so
// running is the number of activities still open.
struct RecordingActivities : ModelActivityRegistry {
  QList<ModelActivity::Kind> begun;
  int running = 0;
  int begin(const ModelActivity& activity) override {
    begun << activity.kind;
    ++running;
    return begun.size();
  }
  void end(int) override { --running; }
};

QByteArray ok() { return authenticated(true); }
// A session lists the replies to the client's messages in turn: the first answers the
// authentication, the second the load, here with a progress frame and then the outcome. A session
// that stops after the first leaves the load unanswered.
test::ScriptedLlmSocket::Session loadAnswered(bool success) {
  return {{textFrame(ok())},
          {textFrame(R"({"type":"channelSend","channelId":1,"message":{"type":"progress","progress":0.5}})"),
           textFrame(success ? R"({"type":"channelSend","channelId":1,"message":{"type":"success"}})"
                             : R"({"type":"channelSend","channelId":1,"message":{"type":"error"}})")}};
}
test::ScriptedLlmSocket::Session unloadAnswered(bool success) {
  return {{textFrame(ok())}, {textFrame(success ? R"({"type":"rpcResult","callId":1})" : R"({"type":"rpcError","callId":1})")}};
}

QByteArray inventory(std::optional<int> loaded, std::optional<int> maximum) {
  QByteArray entry = R"({"id":"qwen/q7")";
  if (loaded) entry += R"(,"state":"loaded","loaded_context_length":)" + QByteArray::number(*loaded);
  else entry += R"(,"state":"not-loaded")";
  if (maximum) entry += R"(,"max_context_length":)" + QByteArray::number(*maximum);
  return R"({"data":[)" + entry + "}]}";
}

class LmStudioFitTest : public ::testing::Test {
 protected:
  LmStudioFitTest() {
    test::capturedLog();
    environment.insert("HOME", home.path());
    environment.insert("PATH", home.path());  // no lms: unloads go over the socket
    awaitTask(store->load());
  }
  std::shared_ptr<LmStudioDriver> driver(LmStudioLimits limits = {}) const {
    return std::make_shared<LmStudioDriver>(LmStudioDriver::defaultOptions(), environment, limits, ProcessRunner(100ms));
  }
  // Each call builds a new driver and fitter, so nothing kept in those objects passes from one fit
  // to the next; the store and the activities do.
  LmStudioContextFitter fitter(LmStudioLimits limits = {}) { return LmStudioContextFitter(driver(limits), activities, store); }
  QString endpoint() const { return http.baseUrl() + "v1"; }
  QString key() const { return modelLimitKey(endpoint(), "qwen/q7", "lmstudio"); }
  void facts(std::optional<int> loaded, std::optional<int> maximum) {
    http.respond("/api/v0/models", CannedResponse{.body = inventory(loaded, maximum)});
  }
  void storeLimit(ContextLimit limit) { store->commit({{key(), limit}}); }
  // A missing entry reads as an empty limit, so a test that must tell the two apart asks the
  // store.
  ContextLimit learned() const { return store->entryFor(key()).value_or(ContextLimit{}); }
  ContextFit fit(int need, std::shared_ptr<CancelToken> cancel = nullptr, LmStudioLimits limits = {}) {
    return awaitTask(fitter(limits).fitContext(need, endpoint(), "qwen/q7", std::move(cancel)));
  }
  // The context length of each load the server was asked for, in order.
  QList<int> loads() const {
    QList<int> windows;
    for (const QByteArray& message : llm.received()) {
      const auto object = nlohmann::json::parse(message.toStdString());
      if (object.value("endpoint", "") == "loadModel")
        windows << object["creationParameter"]["loadConfigStack"]["layers"][0]["config"]["fields"][0]["value"].get<int>();
    }
    return windows;
  }
  int unloads() const {
    return std::count_if(llm.received().cbegin(), llm.received().cend(), [](const QByteArray& m) { return m.contains("unloadModel"); });
  }

  // The socket is built on the server and the store on the settings, so this order has to stay.
  test::LoopbackHttpServer http{false};
  ScriptedLlmSocket llm{http};
  QTemporaryDir home;
  QProcessEnvironment environment;
  test::SealedSettings settings;
  std::shared_ptr<ContextLimitStore> store = std::make_shared<ContextLimitStore>(settings.tracked);
  std::shared_ptr<RecordingActivities> activities = std::make_shared<RecordingActivities>();
};

TEST_F(LmStudioFitTest, LoadsTheSmallestWindowTheLimitsAllowAndLearnsIt) {
  struct Case {
    const char* name;
    std::optional<int> loaded;
    std::optional<int> maximum;
    ContextLimit stored;
    int need;
    std::optional<int> window;
    QList<int> loads;
  };
  // A need of 5,000 rounds up to 8,192, a ceiling of 6,000 cuts that to 6,000, and 3,000 takes one
  // step, just the maximum of 4,096. In the last case the loaded 16,384 already holds the need, so
  // no load is sent.
  const QList<Case> cases = {
      {"nothing known", std::nullopt, std::nullopt, {}, 5000, 8192, {8192}},
      {"a learned ceiling", std::nullopt, std::nullopt, {.ceiling = 6000}, 5000, 6000, {6000}},
      {"the maximum bounds it", std::nullopt, 4096, {}, 3000, 4096, {4096}},
      {"the loaded window holds it", 16384, 32768, {}, 5000, 16384, {}},
  };
  llm.script(loadAnswered(true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeLimit(c.stored);
    facts(c.loaded, c.maximum);
    // The messages of earlier cases are still in the list, so only the loads after this mark
    // belong to the case.
    const qsizetype before = loads().size();
    const ContextFit answer = fit(c.need);
    EXPECT_FALSE(answer.spills);
    EXPECT_EQ(answer.contextWindow, c.window);
    EXPECT_EQ(loads().mid(before), c.loads);
    if (!c.loads.isEmpty()) {
      EXPECT_EQ(learned().proven, c.window);
    }
  }
}

TEST_F(LmStudioFitTest, AReprobeAboveTheCeilingHappensOncePerRun) {
  facts(std::nullopt, 32768);
  storeLimit({.ceiling = 8192});
  llm.script(loadAnswered(false));
  // The ceiling admits nothing, the maximum 12,288: the refused load sets the ceiling to 8,192,
  // and 8,192 cannot hold the need, so nothing more is tried.
  EXPECT_EQ(fit(9000).contextWindow, std::nullopt);
  EXPECT_EQ(loads(), (QList<int>{12288}));
  EXPECT_EQ(learned().ceiling, 8192);
  // The second fit meets the same limits again. The first has used up the probe above the ceiling,
  // so this one fails with the ceiling as the room available and opens no connection.
  const int sessions = llm.connections();
  try {
    fit(9000);
    ADD_FAILURE() << "no error";
  } catch (const PromptTooLarge& error) {
    EXPECT_EQ(error.tokensNeeded(), 9000);
    EXPECT_EQ(error.tokensAvailable(), 8192);
  }
  EXPECT_EQ(llm.connections(), sessions);  // nothing sent
}

TEST_F(LmStudioFitTest, TooLargeForEveryBoundSendsNothing) {
  facts(std::nullopt, 8192);
  EXPECT_THROW(fit(9000), PromptTooLarge);
  EXPECT_EQ(llm.connections(), 0);
}

TEST_F(LmStudioFitTest, ALoadedModelIsUnloadedFirstWithBothActivitiesShown) {
  facts(4096, 32768);
  llm.scriptSessions({unloadAnswered(true), loadAnswered(true)});
  QList<int> runningDuringLoad;
  QObject::connect(&llm, &ScriptedLlmSocket::messageReceived, [&](const QByteArray& message) {
    // "unloadModel" contains "loadModel", so this records the unload as well as the load, which
    // gives the two entries below.
    if (message.contains("loadModel")) runningDuringLoad << activities->running;
  });
  EXPECT_EQ(fit(5000).contextWindow, 8192);
  EXPECT_EQ(unloads(), 1);
  EXPECT_EQ(loads(), (QList<int>{8192}));
  EXPECT_EQ(activities->begun, (QList<ModelActivity::Kind>{ModelActivity::Kind::unloading, ModelActivity::Kind::loading}));
  EXPECT_EQ(runningDuringLoad, (QList<int>{1, 1}));  // the unload's activity, then the load's
  EXPECT_EQ(activities->running, 0);
}

TEST_F(LmStudioFitTest, AFailedUnloadOrFailedLoadsKeepAWindowThatHoldsThePrompt) {
  // Loaded at 16,384 above a learned ceiling of 8,192: the fit tries to shrink it.
  facts(16384, 32768);
  storeLimit({.ceiling = 8192});
  // The refused unload leaves the model loaded at 16,384, which still holds 5,000, so the fit
  // answers with that window and tries no load.
  llm.scriptSessions({unloadAnswered(false)});
  EXPECT_EQ(fit(5000).contextWindow, 16384);
  EXPECT_TRUE(loads().isEmpty());

  // The smaller load is refused: the old window is loaded again and used.
  llm.scriptSessions({unloadAnswered(true), loadAnswered(false), loadAnswered(true)});
  const int before = llm.connections();
  EXPECT_EQ(fit(5000).contextWindow, 16384);
  EXPECT_EQ(llm.connections() - before, 3);
  EXPECT_EQ(loads(), (QList<int>{8192, 16384}));
  // The refusal of 8,192 lowers the ceiling by one step, to 4,096, and the successful reload at
  // 16,384 does not raise it.
  EXPECT_EQ(learned().ceiling, 4096);
}

TEST_F(LmStudioFitTest, AFailedUnloadOfATooSmallWindowIsTooLarge) {
  facts(4096, 32768);
  // The window that stays loaded, 4,096, is below the need of 5,000, so there is nothing to fall
  // back on.
  llm.scriptSessions({unloadAnswered(false)});
  try {
    fit(5000);
    ADD_FAILURE() << "no error";
  } catch (const PromptTooLarge& error) {
    EXPECT_EQ(error.tokensAvailable(), 4096);
  }
}

TEST_F(LmStudioFitTest, AStoppedOrSilentServerTeachesNothing) {
  facts(std::nullopt, 32768);
  // No socket at all.
  test::LoopbackHttpServer bare{false};
  bare.respond("/api/v0/models", CannedResponse{.body = inventory(std::nullopt, 32768)});
  const ContextFit none = awaitTask(fitter().fitContext(5000, bare.baseUrl() + "v1", "qwen/q7", nullptr));
  EXPECT_EQ(none.contextWindow, std::nullopt);
  // Asks the store directly, because learned() would also accept an empty entry.
  EXPECT_EQ(store->entryFor(modelLimitKey(bare.baseUrl() + "v1", "qwen/q7", "lmstudio")), std::nullopt);
  // A socket that accepts the load and says nothing within the budget.
  llm.script({{textFrame(ok())}});
  // The load at 8,192 is neither confirmed nor refused within 300 ms, so it proves no window and
  // sets no ceiling.
  EXPECT_EQ(fit(5000, nullptr, {.load = 300ms}).contextWindow, std::nullopt);
  EXPECT_EQ(loads(), (QList<int>{8192}));
  EXPECT_EQ(learned(), ContextLimit{});
}

TEST_F(LmStudioFitTest, ACancelClosesTheLoadAndLearnsNothing) {
  facts(std::nullopt, 32768);
  llm.script({{textFrame(ok())}});
  auto cancel = CancelToken::create();
  QTimer poll;
  // Cancels only once the server has the load request, so the cancel hits a load under way. The
  // timer can fire because awaiting the fit runs the event loop.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!loads().isEmpty()) cancel->cancel("stop");
  });
  poll.start(5ms);
  EXPECT_EQ(fit(5000, cancel).contextWindow, std::nullopt);
  EXPECT_TRUE(test::waitUntil([&] { return llm.closed() == 1; }, 2s));
  EXPECT_EQ(learned(), ContextLimit{});
  EXPECT_EQ(activities->running, 0);
}

TEST_F(LmStudioFitTest, LearnedLimitsAreReadBackAfterARestart) {
  facts(std::nullopt, std::nullopt);
  llm.script(loadAnswered(true));
  EXPECT_EQ(fit(5000).contextWindow, 8192);
  // The limits may be written after the fit returns. The second store must not load before that,
  // or it would read settings without the entry.
  ASSERT_TRUE(test::waitUntil([&] { return settings.map().contains("ai_context_limits"); }, 3s));
  ContextLimitStore restarted(settings.tracked);
  awaitTask(restarted.load());
  EXPECT_EQ(restarted.entryFor(key()).value_or(ContextLimit{}).proven, 8192);
}

TEST_F(LmStudioFitTest, AFitWaitsForTheStoredLimits) {
  settings.store({{"ai_context_limits", {{key().toStdString(), {{"ceiling", 6000}}}}}});
  // A store of its own, as the fixture's is already loaded. The fit starts first and the load
  // comes 100 ms later: a fit that did not wait would miss the ceiling of 6,000 and choose 8,192.
  auto fresh = std::make_shared<ContextLimitStore>(settings.tracked);
  facts(std::nullopt, std::nullopt);
  llm.script(loadAnswered(true));
  LmStudioContextFitter early(driver(), nullptr, fresh);
  auto fitting = early.fitContext(5000, endpoint(), "qwen/q7", nullptr);
  QTimer::singleShot(100ms, [fresh] { fresh->load(); });
  EXPECT_EQ(awaitTask(std::move(fitting)).contextWindow, 6000);
  EXPECT_EQ(fresh->entryFor(key()).value_or(ContextLimit{}).ceiling, 6000);
}

// Unlike in the LM Studio fixture, one fitter serves all fits of a test, so what it remembers
// carries over.
class OllamaFitTest : public ::testing::Test {
 protected:
  OllamaFitTest() {
    test::capturedLog();
    awaitTask(store->load());
  }
  QString endpoint() const { return http.baseUrl(); }
  QString key() const { return modelLimitKey(endpoint(), "qwen2.5:7b", "ollama"); }
  void running(const QByteArray& entry) { http.respond("/api/ps", CannedResponse{.body = R"({"models":[)" + entry + "]}"}); }
  void perToken(qint64 bytes) {
    // One layer of one key-value head of `bytes / 4` floats: the cost is `bytes` per token.
    http.respond("/api/show", CannedResponse{.body = QByteArray(R"({"model_info":{"general.architecture":"x","x.block_count":1,
        "x.attention.head_count_kv":1,"x.embedding_length":)") + QByteArray::number(bytes / 4) +
                                                  R"(,"x.attention.head_count":1}})"});
  }
  ContextFit fit(int need) { return awaitTask(fitter->fitContext(need, endpoint(), "qwen2.5:7b", nullptr)); }
  ContextLimit learned() const { return store->entryFor(key()).value_or(ContextLimit{}); }

  test::LoopbackHttpServer http{false};
  test::SealedSettings settings;
  std::shared_ptr<ContextLimitStore> store = std::make_shared<ContextLimitStore>(settings.tracked);
  std::shared_ptr<OllamaContextFitter> fitter = std::make_shared<OllamaContextFitter>(std::make_shared<OllamaDriver>(), "ollama", store);
};

TEST_F(OllamaFitTest, ChoosesTheWindowAndLearnsFromTheRunningModel) {
  // Nothing running, nothing known.
  EXPECT_EQ(fit(5000).contextWindow, 8192);
  // All of it in video memory: proven, and reused while it holds the need.
  running(R"({"name":"qwen2.5:7b","context_length":16384,"size":100,"size_vram":100})");
  EXPECT_EQ(fit(5000).contextWindow, 16384);
  EXPECT_EQ(learned().proven, 16384);
  // Spilled by 2 GB at 500,000 bytes a token: affordable 28,672.
  running(R"({"name":"qwen2.5:7b","context_length":32768,"size":10000000000,"size_vram":8000000000})");
  perToken(500'000);
  const ContextFit grown = fit(30000);
  EXPECT_EQ(learned().affordable, 28672);
  // The need is above what is affordable and no ceiling is known: grow and accept the spill.
  EXPECT_TRUE(grown.spills);
  EXPECT_EQ(grown.contextWindow, 32768);
  // 20,000 rounds up to 20,480, within the affordable 28,672, so the smaller window is chosen
  // although 32,768 is running.
  EXPECT_EQ(fit(20000).contextWindow, 20480);
}

TEST_F(OllamaFitTest, WeightsTooLargeForTheCardTeachNothing) {
  running(R"({"name":"qwen2.5:7b","context_length":32768,"size":10000000000,"size_vram":8000000000})");
  // 2,000,000,000 / 57,344 is more than the 32,768 tokens of the whole window, so no smaller
  // window would make up for the spill.
  perToken(57344);
  fit(5000);
  EXPECT_EQ(learned(), ContextLimit{});
}

TEST_F(OllamaFitTest, ACeilingThatAdmitsNothingIsReprobedOnceThenTooLarge) {
  store->commit({{key(), ContextLimit{.ceiling = 8192}}});
  const ContextFit reprobe = fit(9000);
  EXPECT_EQ(reprobe.contextWindow, 12288);
  EXPECT_FALSE(reprobe.spills);
  // The same ceiling is set again, so the second fit starts from the same limits as the first. The
  // one probe at 12,288 is spent, and it fails.
  store->commit({{key(), ContextLimit{.ceiling = 8192}}});
  EXPECT_THROW(fit(9000), PromptTooLarge);
}

TEST_F(OllamaFitTest, TheRequestBodyCarriesTheChosenWindow) {
  http.respond("/api/chat", {.contentType = "application/x-ndjson", .body = "{\"message\":{\"content\":\"ok\"},\"done\":true}\n"});
  AiSettings settings = AiSettings::defaults().copyWith({.baseUrl = endpoint(), .model = "qwen2.5:7b", .providerId = "ollama"});
  AiClientParts parts;
  const ContextFitter chooser = ollamaFitterFor(fitter);
  std::optional<int> chosen;
  // Wraps the real chooser to note the window it picks. Both locals are captured by reference and
  // must outlive the stream.
  parts.fitter = [&chooser, &chosen](int need, const AiSettings& s, std::shared_ptr<CancelToken> c) -> QCoro::Task<ContextFit> {
    const ContextFit fit = co_await chooser(need, s, c);
    chosen = fit.contextWindow;
    co_return fit;
  };
  parts.lastLoaded = std::make_shared<LastLoadedLocalModel>();
  auto client = AiClient::create(settings, parts);
  // The lambda object is a temporary, but it lives until this statement ends, by which time the
  // stream has been read to its end.
  awaitTask([&]() -> QCoro::Task<> {
    auto stream = client->stream(CancelToken::create(), AiFeature::chat, {ChatMessage::user("hello")});
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
    }
  }());
  ASSERT_FALSE(http.requests().isEmpty());
  ASSERT_TRUE(chosen);
  // The prompt's token count is not fixed here, so the test checks that the window is a whole step
  // and that the request carries the same number.
  EXPECT_EQ(*chosen % 4096, 0);
  EXPECT_TRUE(http.requests().last().body.contains(QByteArray(R"("num_ctx":)") + QByteArray::number(*chosen)));
}

} // namespace
} // namespace corvane::runtimes
