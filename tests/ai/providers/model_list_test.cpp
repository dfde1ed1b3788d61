/*
 * Lists a provider's models from a loopback server and checks the path asked for, the credentials
 * sent and the reading of the answer. Each fixture helper feeds the next: settings point at the
 * server, client is built from them, and list awaits the result. Failures do not escape as
 * exceptions; listProviderModels puts them in the result's error, and the LM Studio reader gives
 * no value instead.
 */
#include "ai/providers/ai_client.h"
#include "ai/providers/cleartext_guard.h"
#include "ai/providers/limits/model_list.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

const QString kKey = QStringLiteral("sk-distinctive-key-4711");

struct ModelListTest : ::testing::Test {
  test::LoopbackHttpServer server{true};

  AiSettings settings(const QString& provider, const QString& suffix = QStringLiteral("v1")) const {
    return AiSettings::defaults().copyWith({.baseUrl = server.baseUrl() + suffix, .apiKey = kKey, .model = QStringLiteral("m"),
                                            .providerId = provider});
  }
  std::shared_ptr<const AiClient> client(const AiSettings& s) const {
    AiClientParts parts;
    parts.tls = server.clientTls();
    return AiClient::create(s, parts);
  }
  // The default limit is generous so that only a test passing a short one can run into it.
  ModelListResult list(const AiSettings& s, std::chrono::milliseconds within = 10s) {
    return test::awaitTask(listProviderModels(client(s), s, nullptr, within));
  }
};

} // namespace

// The version is recognised in either case and with a trailing slash. A base URL that has it gets
// "/models", one without it gets "/v1/models", so both lead to the same endpoint.
TEST(ModelsPath, FollowsWhetherTheBaseUrlNamesItsVersion) {
  EXPECT_EQ(modelsPath(QStringLiteral("https://api.example.com/v1")), QStringLiteral("/models"));
  EXPECT_EQ(modelsPath(QStringLiteral("https://api.example.com/V1/")), QStringLiteral("/models"));
  EXPECT_EQ(modelsPath(QStringLiteral("http://127.0.0.1:1234")), QStringLiteral("/v1/models"));
}

TEST_F(ModelListTest, ListsSortedIdsWithTheProvidersCredentials) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"zeta"},{"object":"model"},{"id":"alpha"},{"id":"Mid"}]})"});
  const ModelListResult result = list(settings(QStringLiteral("openai")));
  EXPECT_FALSE(result.error);
  // Sorting is by character code, which puts the capital "Mid" before "alpha".
  EXPECT_EQ(result.ids, (QStringList{"Mid", "alpha", "zeta"})) << "an element without an id is skipped";
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer " + kKey.toUtf8());

  // The empty suffix leaves the bare server address, yet the answer registered for /v1/models is
  // still found. This provider's key travels in x-api-key without the Bearer prefix.
  const ModelListResult anthropic = list(settings(QStringLiteral("anthropic"), {}));
  EXPECT_EQ(anthropic.ids.size(), 3) << "a base URL without the version asks for /v1/models";
  EXPECT_EQ(server.requests().last().header("x-api-key"), kKey.toUtf8());
}

// Missing, null and empty data all mean a list with no models and no error. A wrong type fails the
// whole answer: with {"id":"a"} followed by "b", even the good id is not returned.
TEST_F(ModelListTest, AnswerShapes) {
  const struct {
    const char* body;
    bool fails;
  } cases[] = {
      {R"({"object":"list"})", false},
      {R"({"data":null})", false},
      {R"({"data":[]})", false},
      {R"({"data":[{"id":"a"},"b"]})", true},
      {R"({"data":[{"id":7}]})", true},
      {R"({"data":{"id":"a"}})", true},
      {R"([{"id":"a"}])", true},
      {"not json", true},
  };
  for (const auto& c : cases) {
    server.respond("/v1/models", {.body = c.body});
    const ModelListResult result = list(settings(QStringLiteral("openai")));
    EXPECT_EQ(bool(result.error), c.fails) << c.body;
    EXPECT_TRUE(result.ids.isEmpty()) << c.body;
  }
}

TEST_F(ModelListTest, FailuresComeBackAsResults) {
  server.respond("/v1/models", {.status = 500, .body = R"({"error":{"message":"boom"}})"});
  const ModelListResult refused = list(settings(QStringLiteral("openai")));
  ASSERT_TRUE(refused.error);
  // The stored exception is rethrown to learn its type, which an exception_ptr does not reveal by
  // itself.
  EXPECT_THROW(std::rethrow_exception(refused.error), HttpClientException);

  // The headers come after 400 ms, well past the 100 ms given to the call, so the valid body is
  // never used.
  server.respond("/v1/models", {.body = R"({"data":[{"id":"a"}]})", .headerDelay = 400ms});
  const ModelListResult late = list(settings(QStringLiteral("openai")), 100ms);
  ASSERT_TRUE(late.error);
  try {
    std::rethrow_exception(late.error);
  } catch (const HttpClientException& error) {
    EXPECT_EQ(error.failureKind(), HttpFailureKind::receiveTimeout);
  }
}

TEST_F(ModelListTest, PlainHttpToAPublicAddressIsRefusedBeforeAnythingIsSent) {
  AiSettings s = settings(QStringLiteral("openai"));
  // Changed before list builds the client, so the client and the request see the same public
  // address.
  s.baseUrl = QStringLiteral("http://203.0.113.7/v1");
  const ModelListResult result = list(s);
  ASSERT_TRUE(result.error);
  EXPECT_THROW(std::rethrow_exception(result.error), CleartextRefused);
}

// Unlike the sorted listing above, this reader skips bad elements and keeps the rest in order:
// "z/b" stays ahead of "a/c". An empty list and no value differ: an empty data array gives the
// first, a missing or mistyped one the second.
TEST(LmStudioModelIds, KeepsTheServersOrderAndSkipsWhatIsNotAnIdOfAnObject) {
  const struct {
    const char* body;
    std::optional<QStringList> ids;
  } cases[] = {
      {R"({"data":[{"id":"z/b"},"junk",{"id":3},{"object":"model"},{"id":"a/c"}]})", QStringList{"z/b", "a/c"}},
      {R"({"data":[]})", QStringList{}},
      {R"({"object":"list"})", std::nullopt},
      {R"({"data":{"id":"a"}})", std::nullopt},
      {R"([{"id":"a"}])", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readLmStudioModelIds(c.body), c.ids) << c.body;
}

TEST_F(ModelListTest, LmStudioOwnListFailsQuietly) {
  server.respond("/api/v0/models", {.body = R"({"data":[{"id":"q/one"}]})"});
  const AiSettings s = settings(QStringLiteral("lmstudio"));
  EXPECT_EQ(test::awaitTask(lmStudioModelIds(client(s), s, nullptr)), QStringList{"q/one"});
  EXPECT_EQ(server.requests().last().path, "/api/v0/models") << "the /v1 suffix is dropped";
  server.respond("/api/v0/models", {.body = R"({"data":[]})", .headerDelay = 400ms});
  // The 400 ms delay exceeds the last limit of 100 ms. An empty data array read in time would give
  // an empty list, so no value here can only come from the failure.
  EXPECT_EQ(test::awaitTask(lmStudioModelIds(client(s), s, nullptr, 5s, 100ms)), std::nullopt);
}
