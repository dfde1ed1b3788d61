/*
 * Covers learning a model's output ceiling by asking for an impossible number of tokens and
 * reading the limit out of the refusal. parseOutputLimitFromError takes the number from the error
 * message, and learnOutputCeiling sends the probe and records what was found in the store, which
 * saves it to the settings. An accepted probe, a refusal without a number and a server error store
 * nothing.
 */
#include "ai/providers/ai_client.h"
#include "ai/providers/limits/model_limit_key.h"
#include "ai/providers/limits/output_ceiling_probe.h"
#include "ai/providers/limits/output_limit_store.h"
#include "app/log/log.h"
#include "support/loopback_http_server.h"
#include "support/sealed_settings.h"
#include "support/captured_log.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane {
// The probe's warnings and the store's debug lines are part of what is tested.
const char kBuildLogLevel[] = "debug";
}

using namespace corvane;

namespace {

// The message goes into the JSON text unescaped, so it must hold no quotes or backslashes.
QByteArray refusal(const char* message) {
  return QByteArray(R"({"type":"error","error":{"type":"invalid_request_error","message":")") + message + "\"}}";
}

struct ProbeTest : ::testing::Test {
  ProbeTest() { test::capturedLog(); }

  test::LoopbackHttpServer server{true};
  test::SealedSettings sealed;
  // Built from sealed.tracked, so it has to be declared after sealed; members are created in this
  // order and destroyed in reverse.
  std::shared_ptr<OutputLimitStore> store = std::make_shared<OutputLimitStore>(sealed.tracked);

  AiSettings settings(const QString& provider) const {
    return AiSettings::defaults().copyWith({.baseUrl = server.baseUrl() + "v1", .apiKey = QStringLiteral("sk-probe"),
                                            .model = QStringLiteral("big-model"), .providerId = provider});
  }
  void learn(const AiSettings& s) {
    AiClientParts parts;
    parts.tls = server.clientTls();
    test::awaitTask(learnOutputCeiling(AiClient::create(s, parts), s, store));
    // Waiting for the save lets a test read the settings file right after learn. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_TRUE(test::waitUntil([&] { return sealed.tracked.pendingCount() == 0; }));
  }
};

} // namespace

// The message must name a token field, and the first number after it, the amount asked, is
// skipped. Of the rest the largest plausible one wins: "100000000: at most 16384 (or 4096 on the
// mini)" gives 16384, and "64,000" is read as 64000. A number too long for 64 bits is not clipped
// to a limit, and the 512 beside it is not taken either.
TEST(ParseOutputLimitFromError, ReadsTheLargestPlausibleNumberAfterTheAmountAsked) {
  const struct {
    QByteArray body;
    std::optional<qint64> ceiling;
  } cases[] = {
      {refusal("max_tokens: 100000000 > 64000, which is the maximum allowed number of output tokens for big-model"), 64000},
      {refusal("max_tokens: 100,000,000 > 64,000, which is the maximum"), 64000},
      {refusal("Invalid max_completion_tokens 100000000: at most 16384 (or 4096 on the mini)"), 16384},
      {refusal("MAX_TOKENS 100000000 must be at most 99999999999999999999999 or 512"), std::nullopt},
      {refusal("max_tokens too large"), std::nullopt},
      {refusal("the prompt is 100000000 tokens, at most 64000"), std::nullopt},
      {refusal("max_tokens 64000"), std::nullopt},  // the only number is the one dropped
      {R"({"error":"max_tokens 100000000 > 64000"})", std::nullopt},
      {R"({"error":{"message":7}})", std::nullopt},
      {"[max_tokens 100000000 > 64000]", std::nullopt},
      {"", std::nullopt},
      {QByteArray(300, '[') + "{\"error\":{\"message\":\"max_tokens 1 2048\"}}", std::nullopt},
  };
  // Only the first 90 bytes are printed, which keeps the row of 300 brackets short in a failure
  // message.
  for (const auto& c : cases) EXPECT_EQ(parseOutputLimitFromError(c.body), c.ceiling) << c.body.left(90).toStdString();
}

TEST_F(ProbeTest, ARefusalNamingTheCeilingStoresItOnDisk) {
  server.respond("/v1/messages", {.status = 400, .body = refusal("max_tokens: 100000000 > 64,000, the maximum for big-model")});
  const AiSettings s = settings(QStringLiteral("anthropic"));
  learn(s);
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].body,
            R"({"model":"big-model","max_tokens":100000000,"messages":[{"role":"user","content":"ping"}]})");
  EXPECT_EQ(store->entryFor(modelLimitKey(s)), 64000);
  // The settings can be read directly, since learn returned only after the save was done.
  EXPECT_EQ(sealed.map()["ai_output_limits"][modelLimitKey(s).toStdString()], 64000);
}

TEST_F(ProbeTest, OpenAiProbeBodyAndAnAcceptedOrFailingProbeStoresNothing) {
  // The scripted answers are used up one per request, so the three calls to learn meet an
  // acceptance, a refusal without a ceiling and a server error in that order.
  server.script("/v1/chat/completions", {{.body = R"({"choices":[{"message":{"content":"pong"}}]})"},
                                         {.status = 400, .body = refusal("max_completion_tokens is too large: 100000000")},
                                         {.status = 500, .body = R"({"error":{"message":"overloaded"}})"}});
  const AiSettings s = settings(QStringLiteral("openai"));
  learn(s);
  EXPECT_TRUE(test::capturedLog().contains(QStringLiteral("[limits] accepted an impossible max_tokens; keeping the registry ceiling")));
  learn(s);
  EXPECT_TRUE(test::capturedLog().contains(QStringLiteral("[limits] no ceiling in the refusal")));
  learn(s);
  ASSERT_EQ(server.requests().size(), 3);
  EXPECT_EQ(server.requests()[0].body,
            R"({"model":"big-model","stream":false,"max_completion_tokens":100000000,"messages":[{"role":"user","content":"ping"}]})");
  EXPECT_TRUE(store->published().isEmpty());
  // map() is consulted only if something was written, because the expected outcome includes no
  // save at all.
  EXPECT_FALSE(sealed.written() && sealed.map().contains("ai_output_limits"));

  learn(settings(QStringLiteral("ollama")));
  // The count is unchanged from before the call, so the local runtime was sent no request.
  EXPECT_EQ(server.requests().size(), 3) << "only hosted providers with a known refusal are probed";
}
