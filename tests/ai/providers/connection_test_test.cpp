#include "ai/providers/ai_client.h"
#include "ai/providers/diagnostics/connection_checks.h"
#include "ai/providers/diagnostics/connection_test.h"
#include "ai/providers/limits/learned_output_limit.h"
#include "ai/providers/limits/model_limit_key.h"
#include "ai/providers/limits/output_limit_store.h"
#include "app/log/log.h"
#include "support/captured_log.h"
#include "support/loopback_http_server.h"
#include "support/recording_proxy.h"
#include "support/sealed_settings.h"
#include "support/wait_until.h"

#include <QCoroTimer>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane {
// The give-up line of the runtime check and the probe's lines are part of what is tested.
const char kBuildLogLevel[] = "debug";
}

using namespace corvane;
using namespace std::chrono_literals;

namespace {

using Status = LlmDiagnosticStatus;
using Stage = LlmDiagnosticStage;
using Phase = LlmDiagnosticPhase;

const QString kKey = QStringLiteral("sk-distinctive-key-9931");
const QByteArray kPong = R"({"choices":[{"message":{"content":"pong"}}]})";
const QByteArray kAnthropicPong = R"({"content":[{"type":"text","text":"po"},{"type":"thinking"},{"type":"text","text":"ng"}]})";

class FakeInstaller : public RuntimeInstaller {
 public:
  enum class Answer { yes, no, hang };
  explicit FakeInstaller(Answer answer) : answer_(answer) {}
  QCoro::Task<bool> isInstalled() override {
    if (answer_ == Answer::hang) co_await QCoro::sleepFor(1h);
    co_return answer_ == Answer::yes;
  }

 private:
  Answer answer_;
};

// A port on this computer where nothing listens.
quint16 closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

QList<Status> statuses(const ConnectionTestState& state) {
  QList<Status> out;
  for (const auto& stage : state.stages) out << stage.status;
  return out;
}

struct ConnectionTestTest : ::testing::Test {
  ConnectionTestTest() { test::capturedLog(); }

  test::LoopbackHttpServer server{true};
  test::SealedSettings sealed;
  std::shared_ptr<OutputLimitStore> outputs = std::make_shared<OutputLimitStore>(sealed.tracked);
  RuntimeInstallerLookup installers;
  ConnectionTestLimits limits;
  bool probe = false;
  std::unique_ptr<ConnectionTest> test;
  QList<ConnectionTestState> published;

  AiSettings settings(const QString& provider, const QString& model = QStringLiteral("m")) const {
    return AiSettings::defaults().copyWith(
        {.baseUrl = server.baseUrl() + "v1", .apiKey = kKey, .model = model, .providerId = provider});
  }
  AiClientParts parts() const {
    AiClientParts p;
    p.tls = server.clientTls();
    p.lastLoaded = lastLoaded;
    return p;
  }
  std::shared_ptr<LastLoadedLocalModel> lastLoaded = std::make_shared<LastLoadedLocalModel>();
  ConnectionTest& make() {
    ConnectionTestServices services;
    services.client = [this] { return AiClient::create(AiSettings::defaults(), parts()); };
    // Only the test of the probe starts it: a probe still in flight at the end of a test would
    // outlive the fixture's server and settings.
    if (probe) services.outputLimits = outputs;
    services.runtimeInstallerFor = installers;
    services.limits = limits;
    test = std::make_unique<ConnectionTest>(services);
    QObject::connect(test.get(), &ConnectionTest::changed, [this](const ConnectionTestState& s) { published << s; });
    return *test;
  }
  const ConnectionTestState& run(const AiSettings& s) {
    if (!test) make();
    test->runConnectionTest(s);
    EXPECT_TRUE(test::waitUntil([&] { return test->state().phase != Phase::running; }));
    return test->state();
  }
};

} // namespace

TEST_F(ConnectionTestTest, APassedTestPublishesEachStageAndItsDetails) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"other"},{"id":"m"}]})"});
  server.respond("/v1/chat/completions", {.body = kPong});
  const ConnectionTestState& state = run(settings(QStringLiteral("openai")));
  EXPECT_EQ(state.phase, Phase::passed);
  EXPECT_EQ(statuses(state), (QList<Status>{Status::passed, Status::passed, Status::passed, Status::passed}));
  EXPECT_EQ(state.stage(Stage::auth)->detail, "API key accepted");
  EXPECT_EQ(state.stage(Stage::model)->detail, "m");
  EXPECT_TRUE(state.stage(Stage::endpoint)->detail->endsWith(" ms"));
  EXPECT_TRUE(state.stage(Stage::completion)->detail->endsWith(" s"));
  EXPECT_EQ(state.sampleReply, "pong");
  EXPECT_FALSE(state.userMessage);
  const QByteArray ping = server.requests()[1].body;
  EXPECT_EQ(ping, R"({"model":"m","stream":false,"max_completion_tokens":1,"messages":[{"role":"user","content":"ping"}]})");

  // Each stage is published as it starts and ends: running before passed, in stage order.
  QList<std::pair<Stage, Status>> seen;
  for (const auto& s : published)
    for (const auto& stage : s.stages)
      if (stage.status != Status::pending && (seen.isEmpty() || seen.last() != std::pair(stage.stage, stage.status)) &&
          !seen.contains(std::pair(stage.stage, stage.status)))
        seen << std::pair(stage.stage, stage.status);
  EXPECT_EQ(seen, (QList<std::pair<Stage, Status>>{{Stage::endpoint, Status::running}, {Stage::endpoint, Status::passed},
                                                   {Stage::auth, Status::passed}, {Stage::model, Status::running},
                                                   {Stage::model, Status::passed}, {Stage::completion, Status::running},
                                                   {Stage::completion, Status::passed}}));

  server.respond("/v1/messages", {.body = kAnthropicPong});
  const ConnectionTestState& anthropic = run(settings(QStringLiteral("anthropic")));
  EXPECT_EQ(anthropic.phase, Phase::passed);
  EXPECT_EQ(anthropic.sampleReply, "pong");
  EXPECT_EQ(server.requests().last().path, "/v1/messages");
}

TEST_F(ConnectionTestTest, AListingRefusedWithAStatusMovesOnAndOnlyAuthRefusalsFailAuth) {
  server.respond("/v1/chat/completions", {.body = kPong});  // /v1/models is not scripted: 404
  const ConnectionTestState& hosted = run(settings(QStringLiteral("openai")));
  EXPECT_EQ(hosted.phase, Phase::passed);
  EXPECT_EQ(statuses(hosted), (QList<Status>{Status::passed, Status::passed, Status::notChecked, Status::passed}));
  EXPECT_EQ(hosted.stage(Stage::model)->detail, "m");

  // A failed listing says nothing about the models: Ollama is not told it has none.
  server.respond("/v1/models", {.status = 500, .body = R"({"error":{"message":"boom"}})"});
  const ConnectionTestState& ollama = run(settings(QStringLiteral("ollama")));
  EXPECT_EQ(ollama.phase, Phase::passed);
  EXPECT_EQ(ollama.stage(Stage::model)->status, Status::notChecked);
  EXPECT_EQ(ollama.stage(Stage::auth)->detail, "no key required");
  EXPECT_EQ(lastLoaded->value(), (StaleLoadedModel{"ollama", server.baseUrl() + "v1", "m"}))
      << "the test's completion names the local model in use";

  run(settings(QStringLiteral("openai")));
  EXPECT_FALSE(lastLoaded->value()) << "a hosted model is no local model in use";

  for (const int status : {401, 403}) {
    server.respond("/v1/models", {.status = status, .body = R"({"error":{"message":"bad key sk-distinctive-key-9931"}})"});
    const ConnectionTestState& refused = run(settings(QStringLiteral("openai")));
    EXPECT_EQ(refused.phase, Phase::failed) << status;
    EXPECT_EQ(refused.failedStage, Stage::auth);
    EXPECT_EQ(statuses(refused), (QList<Status>{Status::passed, Status::failed, Status::notChecked, Status::notChecked}));
    const QString report = connectionTestReport(refused);
    EXPECT_FALSE(report.contains(kKey)) << report.toStdString();
    EXPECT_FALSE(report.contains("Bearer"));
  }
}

TEST_F(ConnectionTestTest, TheModelStageChecksTheListedIds) {
  server.respond("/v1/models", {.body = R"({"data":[]})"});
  const ConnectionTestState& empty = run(settings(QStringLiteral("ollama"), QStringLiteral("llama3:8b")));
  EXPECT_EQ(empty.phase, Phase::failed);
  EXPECT_EQ(empty.failedStage, Stage::model);
  EXPECT_EQ(empty.runtimeFault, LocalRuntimeFault::modelNotDownloaded);
  EXPECT_EQ(empty.userMessage, "\"llama3:8b\" is not downloaded yet, so Ollama cannot serve it. Download it to use it, or pick one "
                               "that is already there. Ollama currently has no models at all.");
  EXPECT_EQ(empty.technicalDetail, "Selected \"llama3:8b\". Server lists: ");

  server.respond("/v1/models", {.body = R"({"data":[{"id":"a"},{"id":"b"},{"id":"c"},{"id":"d"},{"id":"e"},{"id":"f"},)"
                                         R"({"id":"g"},{"id":"h"},{"id":"i"}]})"});
  const ConnectionTestState& hosted = run(settings(QStringLiteral("openai")));
  EXPECT_EQ(hosted.runtimeFault, LocalRuntimeFault::none);
  EXPECT_EQ(hosted.userMessage, "Model \"m\" is not available on this server. Available: a, b, c, d, e, f, g, h, ….");
  EXPECT_EQ(hosted.technicalDetail, "Selected \"m\". Server lists: a, b, c, d, e, f, g, h, i");

  // LM Studio names a model under another publisher; its own list counts before the other one.
  server.respond("/api/v0/models", {.body = R"({"data":[{"id":"lmstudio-community/qwen2.5-7b"},"junk",{"id":3}]})"});
  server.respond("/v1/models", {.body = R"({"data":[{"id":"x"}]})"});
  server.respond("/v1/chat/completions", {.body = kPong});
  EXPECT_EQ(run(settings(QStringLiteral("lmstudio"), QStringLiteral("qwen/qwen2.5-7b"))).phase, Phase::passed);
  EXPECT_EQ(server.requests()[server.requests().size() - 2].path, "/api/v0/models");
  EXPECT_EQ(server.requests().last().path, "/v1/chat/completions");
  const ConnectionTestState& exactOnly = run(settings(QStringLiteral("custom"), QStringLiteral("qwen/x")));
  EXPECT_EQ(exactOnly.failedStage, Stage::model) << "only LM Studio matches by the name after the publisher";
}

TEST_F(ConnectionTestTest, AnOutputLimitRefusalPassesOnlyOnOpenAiCompatibleProviders) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"m"}]})"});
  const QByteArray refusal = R"({"error":{"message":"max_tokens must be at least 16"}})";
  server.respond("/v1/chat/completions", {.status = 400, .body = refusal});
  const ConnectionTestState& openai = run(settings(QStringLiteral("custom")));
  EXPECT_EQ(openai.phase, Phase::passed);
  EXPECT_EQ(openai.sampleReply, "");
  EXPECT_TRUE(server.requests().last().body.contains(R"("max_tokens":1)"));

  server.respond("/v1/messages", {.status = 400, .body = refusal});
  const ConnectionTestState& anthropic = run(settings(QStringLiteral("anthropic")));
  EXPECT_EQ(anthropic.phase, Phase::failed);
  EXPECT_EQ(anthropic.failedStage, Stage::completion);

  server.respond("/v1/chat/completions", {.body = R"({"id":"x"})"});
  const ConnectionTestState& notThatEndpoint = run(settings(QStringLiteral("openai")));
  EXPECT_EQ(notThatEndpoint.failedStage, Stage::completion);
  EXPECT_TRUE(notThatEndpoint.technicalDetail->contains("without a \"choices\" array")) << notThatEndpoint.technicalDetail->toStdString();
}

TEST_F(ConnectionTestTest, ANewRunResetOrCancelSilencesTheOldRun) {
  server.script("/v1/models", {{.body = R"({"data":[{"id":"m"}]})", .headerDelay = 400ms}, {.body = R"({"data":[{"id":"m"}]})"}});
  server.respond("/v1/chat/completions", {.body = kPong});
  make().runConnectionTest(settings(QStringLiteral("openai")));
  ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
  test->cancel();
  EXPECT_EQ(test->state().phase, Phase::canceled);
  EXPECT_EQ(statuses(test->state()), QList<Status>(4, Status::notChecked));
  const int count = int(published.size());
  QTest::qWait(600);  // past the delayed listing
  EXPECT_EQ(published.size(), count) << "a cancelled run publishes nothing more";
  EXPECT_EQ(test->state().phase, Phase::canceled);
  test->cancel();
  EXPECT_EQ(test->state().phase, Phase::canceled);

  server.script("/v1/models", {{.body = R"({"data":[{"id":"m"}]})", .headerDelay = 400ms}, {.body = R"({"data":[{"id":"x"}]})"}});
  test->runConnectionTest(settings(QStringLiteral("openai")));
  ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 2; }));
  test->runConnectionTest(settings(QStringLiteral("openai"), QStringLiteral("second")));
  ASSERT_TRUE(test::waitUntil([&] { return test->state().phase != Phase::running; }));
  QTest::qWait(600);
  EXPECT_EQ(test->state().model, "second");
  EXPECT_EQ(test->state().failedStage, Stage::model) << "the restarted run's list decides";

  server.respond("/v1/models", {.body = R"({"data":[{"id":"m"}]})", .headerDelay = 300ms});
  test->runConnectionTest(settings(QStringLiteral("openai")));
  test->reset();
  EXPECT_EQ(test->state(), ConnectionTestState{});
  QTest::qWait(500);
  EXPECT_EQ(test->state(), ConnectionTestState{});
}

TEST_F(ConnectionTestTest, TheElapsedTimeIsRepublishedWhileRunning) {
  limits.tick = 50ms;
  server.respond("/v1/models", {.body = R"({"data":[{"id":"m"}]})", .headerDelay = 400ms});
  server.respond("/v1/chat/completions", {.body = kPong});
  make();
  run(settings(QStringLiteral("openai")));
  int ticks = 0;
  for (qsizetype i = 1; i < published.size(); ++i)
    if (published[i].stages == published[i - 1].stages && published[i].elapsed > published[i - 1].elapsed) ++ticks;
  EXPECT_GE(ticks, 3);
  const int count = int(published.size());
  QTest::qWait(200);
  EXPECT_EQ(published.size(), count) << "no ticks once the test is over";
}

TEST_F(ConnectionTestTest, NothingAnsweringAtALocalRuntimeIsDiagnosed) {
  limits.runtimeCheck = 200ms;
  const AiSettings ollama = AiSettings::defaults().copyWith(
      {.baseUrl = QStringLiteral("http://127.0.0.1:%1/v1").arg(closedPort()), .model = QStringLiteral("llama3"),
       .providerId = QStringLiteral("ollama")});
  const struct {
    std::optional<FakeInstaller::Answer> answer;
    LocalRuntimeFault fault;
    const char* message;
  } cases[] = {
      {std::nullopt, LocalRuntimeFault::none, "Cannot reach %1 — the server is not answering. Check the address, that the server "
                                              "is running, and that it accepts connections from this device."},
      {FakeInstaller::Answer::yes, LocalRuntimeFault::notRunning,
       "Ollama is installed but not running, so nothing is listening at this address. Start it to run models locally, or set "
       "Base URL to a machine that is already running it."},
      {FakeInstaller::Answer::no, LocalRuntimeFault::notInstalled,
       "Ollama is not installed on this computer. Install it to run models locally, or set Base URL to a machine that is "
       "already running it."},
      {FakeInstaller::Answer::hang, LocalRuntimeFault::none, "Cannot reach %1 — the server is not answering. Check the address, "
                                                             "that the server is running, and that it accepts connections from this device."},
  };
  for (const auto& c : cases) {
    installers = [answer = c.answer](const QString& provider) -> std::shared_ptr<RuntimeInstaller> {
      if (!answer || provider != QLatin1String("ollama")) return nullptr;
      return std::make_shared<FakeInstaller>(*answer);
    };
    make();
    const ConnectionTestState& state = run(ollama);
    EXPECT_EQ(state.failedStage, Stage::endpoint);
    EXPECT_EQ(statuses(state), (QList<Status>{Status::failed, Status::notChecked, Status::notChecked, Status::notChecked}));
    EXPECT_TRUE(state.stage(Stage::endpoint)->detail) << "the failed endpoint keeps how long it took";
    EXPECT_EQ(state.runtimeFault, c.fault);
    QString message = QString::fromUtf8(c.message);
    if (message.contains(QLatin1String("%1"))) message = message.arg(ollama.baseUrl);
    EXPECT_EQ(state.userMessage, message);
  }
  EXPECT_TRUE(test::capturedLog().contains("[diagnostics] gave up asking whether the runtime is installed provider=ollama"));

  // A runtime that answered with something unreadable is running, whatever the installer says.
  installers = [](const QString&) { return std::make_shared<FakeInstaller>(FakeInstaller::Answer::yes); };
  make();
  server.respond("/v1/models", {.body = "<html>proxy login</html>"});
  const ConnectionTestState& garbled = run(settings(QStringLiteral("ollama")));
  EXPECT_EQ(garbled.failedStage, Stage::endpoint);
  EXPECT_EQ(garbled.runtimeFault, LocalRuntimeFault::none);

  // LM Studio on another machine of the network is not this computer's runtime, even at an
  // address that contains "::1"; on this computer it is.
  installers = [](const QString&) { return std::make_shared<FakeInstaller>(FakeInstaller::Answer::no); };
  AiSettings lmStudio = ollama;
  lmStudio.providerId = QStringLiteral("lmstudio");
  for (const auto& [baseUrl, fault] : {std::pair{"http://[fd00::1]:1234/v1", LocalRuntimeFault::none},
                                       std::pair{"http://[::1]:1234/v1", LocalRuntimeFault::notInstalled},
                                       std::pair{"http://localhost:1234/v1", LocalRuntimeFault::notInstalled}}) {
    lmStudio.baseUrl = QString::fromUtf8(baseUrl);
    EXPECT_EQ(test::awaitTask(diagnoseLocalRuntime(lmStudio, installers, 200ms)), fault) << baseUrl;
  }
}

TEST_F(ConnectionTestTest, TimeOutsAreExplainedByTheStageTheyHitAt) {
  limits.listing = 150ms;
  limits.completion = 150ms;
  server.respond("/v1/models", {.body = R"({"data":[{"id":"m"}]})", .headerDelay = 600ms});
  const ConnectionTestState& listing = run(settings(QStringLiteral("openai")));
  EXPECT_EQ(listing.failedStage, Stage::endpoint);
  EXPECT_EQ(listing.userMessage, "No answer within 10s — the server may still be loading the model, or the address may be wrong.");

  server.respond("/v1/models", {.body = R"({"data":[{"id":"m"}]})"});
  server.respond("/v1/chat/completions", {.body = kPong, .headerDelay = 600ms});
  const ConnectionTestState& completion = run(settings(QStringLiteral("openai")));
  EXPECT_EQ(completion.failedStage, Stage::completion);
  EXPECT_EQ(completion.userMessage, "The server accepted the request and sent nothing back. The model may be too large for this "
                                    "machine, or the runtime may be wedged.");
}

TEST_F(ConnectionTestTest, PlainHttpToAPublicAddressFailsAtTheEndpointWithoutSendingAnything) {
  test::RecordingProxy proxy;
  AiSettings s = settings(QStringLiteral("openai"));
  s.baseUrl = QStringLiteral("http://user:secret@203.0.113.7/v1");
  const ConnectionTestState& state = run(s);
  EXPECT_EQ(state.failedStage, Stage::endpoint);
  EXPECT_EQ(state.baseUrl, "http://203.0.113.7/v1");
  EXPECT_TRUE(state.userMessage->contains("203.0.113.7")) << state.userMessage->toStdString();
  EXPECT_FALSE(state.userMessage->startsWith("Cannot reach"));
  EXPECT_FALSE(connectionTestReport(state).contains("secret"));
  EXPECT_EQ(proxy.connections(), 0);
}

TEST_F(ConnectionTestTest, APassedHostedTestLearnsTheOutputCeilingForLaterRequests) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"m"}]})"});
  probe = true;
  server.script("/v1/chat/completions",
                {{.body = kPong},
                 {.status = 400, .body = R"({"error":{"message":"max_completion_tokens 100000000 is above 16,384 for m"}})"}});
  const AiSettings openai = settings(QStringLiteral("openai"));
  EXPECT_EQ(run(openai).phase, Phase::passed);
  ASSERT_TRUE(test::waitUntil([&] { return outputs->entryFor(modelLimitKey(openai)).has_value(); }));
  EXPECT_EQ(outputs->entryFor(modelLimitKey(openai)), 16384);
  EXPECT_EQ(server.requests()[2].body,
            R"({"model":"m","stream":false,"max_completion_tokens":100000000,"messages":[{"role":"user","content":"ping"}]})");
  server.script("/v1/messages",
                {{.body = kAnthropicPong},
                 {.status = 400, .body = R"({"error":{"message":"max_tokens: 100000000 > 64,000, the maximum for m"}})"}});
  const AiSettings s = settings(QStringLiteral("anthropic"));
  EXPECT_EQ(run(s).phase, Phase::passed);
  ASSERT_TRUE(test::waitUntil([&] { return outputs->entryFor(modelLimitKey(s)).has_value() && sealed.tracked.pendingCount() == 0; }));
  EXPECT_EQ(outputs->entryFor(modelLimitKey(s)), 64000);
  EXPECT_EQ(server.requests()[4].body, R"({"model":"m","stream":false,"max_tokens":1,"messages":[{"role":"user","content":"ping"}]})");
  EXPECT_EQ(server.requests()[5].body, R"({"model":"m","max_tokens":100000000,"messages":[{"role":"user","content":"ping"}]})");
  EXPECT_EQ(sealed.map()["ai_output_limits"][modelLimitKey(s).toStdString()], 64000);

  // The next Anthropic request asks for the learned ceiling; a reply stopped by it forgets it.
  AiClientParts p = parts();
  p.outputLimit = learnedOutputLimit(outputs);
  p.outputCapNotice = outputCapNotice(outputs);
  const auto client = AiClient::create(s, p);
  server.respond("/v1/messages",
                 {.contentType = "text/event-stream",
                  .body = "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"cut\"}}\n\n"
                          "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"max_tokens\"}}\n\n"
                          "data: {\"type\":\"message_stop\"}\n\n"});
  test::awaitTask([](std::shared_ptr<AiClient> c) -> QCoro::Task<> {
    try {
      auto stream = c->stream(CancelToken::create(), AiFeature::mapExtend, {RequestMessage(ChatMessage::user(QStringLiteral("Hi")))});
      for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
      }
    } catch (...) {
    }
  }(client));
  EXPECT_TRUE(server.requests().last().body.contains(R"("max_tokens":64000)")) << server.requests().last().body.toStdString();
  EXPECT_FALSE(outputs->entryFor(modelLimitKey(s)));
  ASSERT_TRUE(test::waitUntil([&] { return sealed.tracked.pendingCount() == 0; }));
  EXPECT_FALSE(sealed.map()["ai_output_limits"].contains(modelLimitKey(s).toStdString()));
}

TEST_F(ConnectionTestTest, DisposingARunningTestCancelsItsRequest) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"m"}]})", .headerDelay = 2s});
  make().runConnectionTest(settings(QStringLiteral("openai")));
  ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
  test.reset();
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 3s));
}
