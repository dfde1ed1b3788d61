#include "platform/http_client.h"
#include "support/wait_until.h"
#include "http_test_support.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTimer>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::CannedResponse;
using test::LoopbackHttpServer;
using Transport = LoopbackHttpServer::Transport;

struct ReceivedPiece {
  QByteArray bytes;
  qint64 atMs;
};

// Pulls a streamed body to its end, noting when each piece arrived; `failure` gets what ended it
// early.
QCoro::Task<> readStream(HttpResponse response, QList<ReceivedPiece>* pieces, std::optional<HttpClientException>* failure,
                         bool* ended) {
  QElapsedTimer clock;
  clock.start();
  try {
    auto body = response.bodyStream->pieces();
    for (auto it = co_await body.begin(); it != body.end(); co_await ++it) pieces->append({*it, clock.elapsed()});
  } catch (const HttpClientException& error) {
    *failure = error;
  }
  *ended = true;
}

QByteArray joined(const QList<ReceivedPiece>& pieces) {
  QByteArray all;
  for (const auto& piece : pieces) all += piece.bytes;
  return all;
}

class HttpClientTest : public ::testing::TestWithParam<Transport> {
 protected:
  LoopbackHttpServer server{GetParam()};
  HttpClientOptions options = test::loopbackOptions(server);
  QUrl url(const char* path) const { return QUrl(server.baseUrl() + QString::fromLatin1(path).mid(1)); }
};

TEST_P(HttpClientTest, PostDeliversBodyAndHeadersExactly) {
  const QByteArray body = "{\"messages\":[\"h\\u00e9llo\"],\"bytes\":\"\r\n\x01\"}";
  server.respond("/v1/chat", {.status = 200, .contentType = "application/json", .body = "{\"ok\":true}", .headers = {{"X-Reply", "yes"}}});
  HttpClient client(options);
  const HttpResponse response = test::awaitTask(
      client.post(url("/v1/chat"), {{"Content-Type", "application/json"}, {"Authorization", "Bearer k-123"}}, body));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.statusMessage, "OK");
  EXPECT_EQ(response.header("x-reply"), "yes");
  EXPECT_TRUE(response.isJson());
  EXPECT_EQ(response.body, "{\"ok\":true}");
  ASSERT_EQ(server.requests().size(), 1);
  const auto& request = server.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/v1/chat");
  EXPECT_EQ(request.body, body);
  EXPECT_EQ(request.header("authorization"), "Bearer k-123");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.header("user-agent"), "corvane-test");

  const HttpResponse got = test::awaitTask(client.get(url("/v1/chat")));
  EXPECT_EQ(got.header("X-REPLY"), "yes");
  EXPECT_EQ(server.requests().last().method, "GET");
}

TEST_P(HttpClientTest, StreamedBodyArrivesPieceByPieceBeforeTheReplyEnds) {
  const QByteArray body = "data: one\n\ndata: two\n\ndata: [DONE]\n\n";
  const QList<qsizetype> cuts = {11, 22};
  for (const bool chunked : {true, false}) {
    SCOPED_TRACE(chunked ? "chunked" : "with a length");
    server.respond("/stream", {.status = 200, .contentType = "text/event-stream", .body = body, .cuts = cuts, .pause = 150ms, .chunked = chunked});
    HttpClient client(options);
    const HttpResponse response = test::awaitTask(client.postStream(url("/stream"), {}, "{}"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType(), "text/event-stream");
    EXPECT_TRUE(response.body.isEmpty());
    QList<ReceivedPiece> pieces;
    std::optional<HttpClientException> failure;
    bool ended = false;
    test::awaitTask(readStream(response, &pieces, &failure, &ended));
    EXPECT_FALSE(failure.has_value()) << (failure ? failure->message().toStdString() : "");
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].bytes, body.left(11));
    EXPECT_EQ(pieces[1].bytes, body.mid(11, 11));
    EXPECT_EQ(pieces[2].bytes, body.mid(22));
    EXPECT_GE(pieces[2].atMs - pieces[0].atMs, 200);  // the first piece came while the rest was on its way
  }
}

TEST_P(HttpClientTest, ErrorStatusCarriesStatusHeadersAndBody) {
  const QByteArray error = R"({"error":{"message":"busy"}})";
  const CannedResponse busy{.status = 503, .contentType = "application/json", .body = error, .statusMessage = "Busy Now", .headers = {{"Retry-After", "7"}}};
  server.script("/v1/chat", {busy, busy, {200, "application/json", "{}"}});
  HttpClient client(options);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto failure = test::failureOf(client.post(url("/v1/chat"), {}, "{}"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->failureKind(), HttpFailureKind::badResponse);
    ASSERT_TRUE(failure->response().has_value());
    EXPECT_EQ(failure->status(), 503);
    EXPECT_EQ(failure->response()->statusMessage, "Busy Now");
    EXPECT_EQ(failure->response()->header("retry-after"), "7");
    EXPECT_EQ(failure->response()->body, error);
    EXPECT_EQ(failure->detail(), "type=badResponse status=503");
  }
  EXPECT_EQ(test::awaitTask(client.post(url("/v1/chat"), {}, "{}")).status, 200);

  // A streamed request leaves the error body for its caller to read.
  server.respond("/v1/chat", busy);
  const auto streamed = test::failureOf(client.postStream(url("/v1/chat"), {}, "{}"));
  ASSERT_TRUE(streamed && streamed->response() && streamed->response()->bodyStream);
  EXPECT_EQ(streamed->response()->header("retry-after"), "7");
  QList<ReceivedPiece> pieces;
  std::optional<HttpClientException> failure;
  bool ended = false;
  test::awaitTask(readStream(*streamed->response(), &pieces, &failure, &ended));
  EXPECT_EQ(joined(pieces), error);
}

TEST_P(HttpClientTest, EachPhaseHasItsOwnTimeout) {
  options.connectTimeout = 150ms;
  options.sendTimeout = 150ms;
  options.receiveTimeout = 600ms;
  struct Case {
    const char* name;
    CannedResponse reply;
    const char* kind;  // empty: succeeds
  };
  const Case cases[] = {
      {"headers after the receive limit", {.status = 200, .contentType = "text/plain", .body = "late", .headerDelay = 1000ms}, "receiveTimeout"},
      {"headers after the connect limit but within the receive limit", {.status = 200, .contentType = "text/plain", .body = "late", .headerDelay = 300ms}, ""},
      {"a whole body silent longer than the receive limit",
       {.status = 200, .contentType = "text/plain", .body = "abcdef", .cuts = {3}, .pause = 1000ms},
       "receiveTimeout"},
  };
  HttpClient client(options);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.respond("/slow", c.reply);
    if (*c.kind == '\0') {
      EXPECT_EQ(test::awaitTask(client.post(url("/slow"), {}, "{}")).body, c.reply.body);
    } else {
      EXPECT_EQ(test::kindOf(test::failureOf(client.post(url("/slow"), {}, "{}"))), c.kind);
    }
  }
}

TEST_P(HttpClientTest, StreamedBodyOutlivesEveryLimitUntilCancelled) {
  options.connectTimeout = 100ms;
  options.sendTimeout = 100ms;
  options.receiveTimeout = 200ms;
  server.respond("/stream", {.status = 200, .contentType = "text/event-stream", .body = "data: first\n\n", .chunked = true,
                             .ending = CannedResponse::Ending::hold});
  HttpClient client(options);
  auto cancel = CancelToken::create();
  const HttpResponse response = test::awaitTask(client.postStream(url("/stream"), {}, "{}", cancel));
  QList<ReceivedPiece> pieces;
  std::optional<HttpClientException> failure;
  bool ended = false;
  auto reading = readStream(response, &pieces, &failure, &ended);
  EXPECT_FALSE(test::waitUntil([&] { return ended; }, 700ms));
  EXPECT_EQ(joined(pieces), "data: first\n\n");
  EXPECT_EQ(server.earlyCloses(), 0);
  cancel->cancel("user_cancelled");
  test::awaitTask(std::move(reading));
  EXPECT_EQ(test::kindOf(failure), "cancelled");
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 5s));
}

TEST_P(HttpClientTest, CancellingAWholeRequestClosesItsConnection) {
  server.respond("/slow", {.status = 200, .contentType = "text/plain", .body = "late", .headerDelay = 2s});
  HttpClient client(options);
  auto cancel = CancelToken::create();
  QTimer::singleShot(150, [cancel] { cancel->cancel("user_cancelled"); });
  const auto failure = test::failureOf(client.post(url("/slow"), {}, "{}", cancel));
  EXPECT_EQ(test::kindOf(failure), "cancelled");
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 5s));
  // An already cancelled token sends nothing.
  EXPECT_EQ(test::kindOf(test::failureOf(client.post(url("/slow"), {}, "{}", cancel))), "cancelled");
  EXPECT_EQ(server.connections(), 1);
}

TEST_P(HttpClientTest, AStreamOutlivesTheClientThatStartedIt) {
  server.respond("/stream", {.status = 200, .contentType = "text/event-stream", .body = "data: one\n\ndata: two\n\n",
                             .cuts = {11}, .pause = 200ms});
  auto client = std::make_unique<HttpClient>(options);
  const HttpResponse response = test::awaitTask(client->postStream(url("/stream"), {}, "{}"));
  client.reset();
  QList<ReceivedPiece> pieces;
  std::optional<HttpClientException> failure;
  bool ended = false;
  test::awaitTask(readStream(response, &pieces, &failure, &ended));
  EXPECT_FALSE(failure.has_value());
  EXPECT_EQ(joined(pieces), "data: one\n\ndata: two\n\n");
}

TEST_P(HttpClientTest, DroppingAStreamClosesTheConnection) {
  server.respond("/stream", {.status = 200, .contentType = "text/event-stream", .body = "data: first\n\n", .chunked = true,
                             .ending = CannedResponse::Ending::hold});
  HttpClient client(options);
  {
    const HttpResponse response = test::awaitTask(client.postStream(url("/stream"), {}, "{}"));
    EXPECT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
  }
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 5s));
}

TEST_P(HttpClientTest, BodiesCutShortFailAsConnectionErrorsAfterTheirPieces) {
  const QByteArray body = "data: one\n\ndata: two\n\n";
  for (const bool chunked : {true, false}) {
    SCOPED_TRACE(chunked ? "chunked, before the final chunk" : "short of its length");
    server.respond("/stream", {.status = 200, .contentType = "text/event-stream", .body = body, .cuts = {11}, .pause = 50ms, .chunked = chunked,
                               .ending = CannedResponse::Ending::drop});
    HttpClient client(options);
    const HttpResponse response = test::awaitTask(client.postStream(url("/stream"), {}, "{}"));
    QList<ReceivedPiece> pieces;
    std::optional<HttpClientException> failure;
    bool ended = false;
    test::awaitTask(readStream(response, &pieces, &failure, &ended));
    EXPECT_EQ(joined(pieces), body);
    EXPECT_EQ(test::kindOf(failure), "connectionError");
    EXPECT_EQ(test::kindOf(test::failureOf(client.post(url("/stream"), {}, "{}"))), "connectionError");
  }
}

TEST_P(HttpClientTest, ErrorBodiesStopNearTheirCapAndWholeBodiesHaveALimit) {
  const QByteArray error(200000, 'e');
  QList<qsizetype> cuts;
  for (qsizetype at = 8192; at < error.size(); at += 8192) cuts << at;
  server.respond("/err", {.status = 500, .contentType = "text/plain", .body = error, .cuts = cuts, .pause = 10ms});
  HttpClient client(options);
  const auto failure = test::failureOf(client.post(url("/err"), {}, "{}"));
  ASSERT_TRUE(failure && failure->response());
  EXPECT_EQ(failure->failureKind(), HttpFailureKind::badResponse);
  EXPECT_GE(failure->response()->body.size(), 65536);
  EXPECT_LE(failure->response()->body.size(), 73727);
  EXPECT_TRUE(test::waitUntil([&] { return server.earlyCloses() == 1; }, 5s));

  const QByteArray huge(17 * 1024 * 1024, 'x');
  for (const bool sendLength : {true, false}) {
    SCOPED_TRACE(sendLength ? "announced length" : "no length");
    server.respond("/huge", {.status = 200, .contentType = "application/octet-stream", .body = huge, .sendLength = sendLength});
    const auto tooLarge = test::failureOf(client.get(url("/huge")));
    ASSERT_TRUE(tooLarge.has_value());
    EXPECT_EQ(tooLarge->failureKind(), HttpFailureKind::badResponse);
    EXPECT_EQ(tooLarge->reason(), HttpFailureReason::tooLarge);
  }
}

TEST_P(HttpClientTest, DownloadsWriteTheBodyAndKeepErrorBodiesOut) {
  const QByteArray body(100000, 'd');
  server.respond("/file", {200, "application/octet-stream", body, 20ms, 4});
  server.respond("/gone", {404, "text/plain", "gone"});
  HttpClient client(options);
  QBuffer target;
  target.open(QIODevice::WriteOnly);
  qint64 lastReceived = 0;
  test::awaitTask(client.download(url("/file"), target, nullptr, [&](qint64 received, qint64) { lastReceived = received; }));
  EXPECT_EQ(target.data(), body);
  EXPECT_EQ(lastReceived, body.size());

  QBuffer other;
  other.open(QIODevice::WriteOnly);
  const auto failure = test::failureOf(client.download(url("/gone"), other, nullptr, {}));
  ASSERT_TRUE(failure && failure->response());
  EXPECT_EQ(failure->message(), "The server answered 404");
  EXPECT_EQ(failure->response()->body, "gone");
  EXPECT_TRUE(other.data().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Transports, HttpClientTest, ::testing::Values(Transport::plain, Transport::tls),
                         [](const auto& info) { return info.param == Transport::tls ? "Tls" : "Plain"; });

TEST(HttpClientTimeoutTest, ConnectAndSendLimits) {
  {
    SCOPED_TRACE("a TLS server that never completes the handshake");
    LoopbackHttpServer stalled(Transport::stalledTls);
    auto options = test::loopbackOptions(stalled);
    options.connectTimeout = 200ms;
    HttpClient client(options);
    EXPECT_EQ(test::kindOf(test::failureOf(client.post(QUrl(stalled.baseUrl() + "x"), {}, "{}"))), "connectionTimeout");
  }
  SCOPED_TRACE("a server that stops reading a 32 MiB body");
  for (const auto transport : {Transport::plain, Transport::tls}) {
    LoopbackHttpServer server(transport);
    server.respond("/upload", {.stopReading = true});
    auto options = test::loopbackOptions(server);
    options.connectTimeout = 2s;
    options.sendTimeout = 300ms;
    HttpClient client(options);
    EXPECT_EQ(test::kindOf(test::failureOf(client.post(QUrl(server.baseUrl() + "upload"), {}, QByteArray(32 * 1024 * 1024, 'b')))),
              "sendTimeout");
  }
}

TEST(HttpClientTlsTest, AnUntrustedCertificateIsRejected) {
  LoopbackHttpServer server(Transport::tls);
  server.respond("/x", {200, "text/plain", "secret"});
  auto options = test::loopbackOptions(server);
  options.tls = QSslConfiguration::defaultConfiguration();  // the system's store knows no test certificate
  HttpClient client(options);
  const auto failure = test::failureOf(client.get(QUrl(server.baseUrl() + "x")));
  EXPECT_EQ(test::kindOf(failure), "certificateRejected");
  EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace corvane
