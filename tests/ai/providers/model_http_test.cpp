/*
 * Sends requests through an HttpClient built from modelHttpOptions to check where plain http may
 * go and how much of an error body is read. An error status surfaces as an exception that still
 * carries the unread body stream, and readErrorBody then draws from that stream until its size cap
 * or its time limit.
 */
#include "ai/providers/model_http.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/recording_proxy.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::CannedResponse;

// The failure of a streamed request that answered with an error status.
HttpClientException streamedFailure(HttpClient& client, const QUrl& url) {
  try {
    test::awaitTask(client.postStream(url, {{"Content-Type", "application/json"}}, "{}"));
  } catch (const HttpClientException& error) {
    return error;
  }
  // Reached only when nothing was thrown; the returned value just lets the caller go on to its own
  // checks.
  ADD_FAILURE() << "the request succeeded";
  return HttpClientException(HttpFailureKind::other, {});
}

TEST(ModelHttpTest, PlainHttpReachesLocalServersButNoPublicHost) {
  test::RecordingProxy proxy;
  test::LoopbackHttpServer local{false};
  local.respond("/v1/models", {200, "application/json", R"({"data":[]})"});
  HttpClient client(modelHttpOptions(2s));
  EXPECT_EQ(test::awaitTask(client.get(QUrl(local.baseUrl() + "v1/models"))).body, R"({"data":[]})");
  // The proxy answers in place of the private address, so no machine has to exist there.
  EXPECT_EQ(test::awaitTask(client.get(QUrl("http://192.168.1.20:1234/v1/models"))).body, "via proxy");
  try {
    test::awaitTask(client.get(QUrl("http://203.0.113.7/v1/models")));
    ADD_FAILURE() << "plain http went to a public host";
  } catch (const HttpClientException& error) {
    EXPECT_EQ(error.reason(), HttpFailureReason::cleartext);
  }
  // One line means that the loopback request went direct and the public one was refused before it
  // reached the proxy.
  ASSERT_EQ(proxy.requestLines().size(), 1);
  EXPECT_TRUE(proxy.requestLines()[0].contains("192.168.1.20:1234"));
}

TEST(ModelHttpTest, ErrorBodyIsReadUpToItsCapOrItsTimeLimit) {
  test::LoopbackHttpServer server{true};
  const QByteArray error(200000, 'e');
  QList<qsizetype> cuts;
  // Cuts at every 8192 bytes split the 200000 into 25 pieces with pauses between them, which gives
  // the reader time to stop midway.
  for (qsizetype at = 8192; at < error.size(); at += 8192) cuts << at;
  server.respond("/huge", {.status = 500, .contentType = "text/plain", .body = error, .cuts = cuts, .pause = 10ms});
  server.respond("/stalled", {.status = 503, .contentType = "application/json", .body = R"({"error":"busy"})",
                              .cuts = {9}, .pause = 10s});
  auto options = modelHttpOptions(2s);
  options.tls = server.clientTls();
  HttpClient client(options);

  const auto huge = streamedFailure(client, QUrl(server.baseUrl() + "huge"));
  ASSERT_TRUE(huge.response() && huge.response()->bodyStream);
  const QString text = test::awaitTask(readErrorBody(*huge.response()->bodyStream));
  EXPECT_GE(text.size(), 65536);
  // The piece that reaches the cap is kept whole: at worst 65535 bytes are held and 8192 more
  // arrive, making 73727.
  EXPECT_LE(text.size(), 73727);
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 5s));

  const auto stalled = streamedFailure(client, QUrl(server.baseUrl() + "stalled"));
  ASSERT_TRUE(stalled.response() && stalled.response()->bodyStream);
  // The first 9 bytes arrive at once and the rest only after 10 s, so the 300 ms limit returns the
  // partial text instead of failing.
  EXPECT_EQ(test::awaitTask(readErrorBody(*stalled.response()->bodyStream, 300ms)), R"({"error":)");
  // The counter runs over the whole test, so the second abandoned body makes it 2.
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 2; }, 5s));
}

} // namespace
} // namespace corvane
