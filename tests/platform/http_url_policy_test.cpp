#include "platform/http_client.h"
#include "support/recording_proxy.h"
#include "http_test_support.h"

#include <QBuffer>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::CannedResponse;
using test::LoopbackHttpServer;

enum class Method { get, post, postStream, download };

// One request by each road into the client; they must all follow the same address rules.
QCoro::Task<HttpResponse> send(HttpClient& client, Method method, QUrl url) {
  switch (method) {
    case Method::get: co_return co_await client.get(url);
    case Method::post: {
      // Arguments are built before the co_await: g++ 12 mishandles temporaries made inside it.
      HttpHeaders headers{{"Content-Type", "application/json"}};
      QByteArray body = "{\"map\":1}";
      co_return co_await client.post(url, std::move(headers), std::move(body));
    }
    case Method::postStream: {
      HttpHeaders headers{{"Content-Type", "application/json"}};
      QByteArray body = "{\"map\":1}";
      HttpResponse response = co_await client.postStream(url, std::move(headers), std::move(body));
      const HttpBodyStream::Collected collected = co_await response.bodyStream->collect(1 << 20, std::chrono::seconds(5));
      response.body = collected.bytes;
      co_return response;
    }
    case Method::download: {
      QBuffer target;
      target.open(QIODevice::WriteOnly);
      co_await client.download(url, target, nullptr, {});
      HttpResponse response;
      response.body = target.data();
      co_return response;
    }
  }
  co_return HttpResponse{};
}

class HttpUrlPolicyTest : public ::testing::Test {
 protected:
  test::RecordingProxy proxy;
  LoopbackHttpServer plain{false};
  LoopbackHttpServer tls{true};
};

TEST_F(HttpUrlPolicyTest, OneTableForEveryMethod) {
  plain.respond("/ok", {200, "text/plain", "direct"});
  const QString loopbackHttp = plain.baseUrl() + "ok";
  const QString port = QString::number(plain.port());
  struct Case {
    QString url;
    PlainHttp plainHttp;
    std::optional<HttpFailureReason> refusal;  // none: passes
    const char* body = "";
  };
  const Case cases[] = {
      {"ftp://127.0.0.1:" + port + "/ok", PlainHttp::offPublicInternet, HttpFailureReason::scheme},
      {"file:///etc/hosts", PlainHttp::offPublicInternet, HttpFailureReason::scheme},
      {"data:text/plain,hello", PlainHttp::offPublicInternet, HttpFailureReason::scheme},
      {"ws://127.0.0.1:" + port + "/ok", PlainHttp::offPublicInternet, HttpFailureReason::scheme},
      {"http://203.0.113.7/ok", PlainHttp::offPublicInternet, HttpFailureReason::cleartext},
      {"http://127.0.0.1.example.com/ok", PlainHttp::offPublicInternet, HttpFailureReason::cleartext},
      {loopbackHttp, PlainHttp::never, HttpFailureReason::cleartext},
      {loopbackHttp, PlainHttp::loopback, std::nullopt, "direct"},
      {loopbackHttp, PlainHttp::offPublicInternet, std::nullopt, "direct"},
      {"http://192.168.1.20/ok", PlainHttp::never, HttpFailureReason::cleartext},
      {"http://192.168.1.20/ok", PlainHttp::loopback, HttpFailureReason::cleartext},
      {"http://192.168.1.20/ok", PlainHttp::offPublicInternet, std::nullopt, "via proxy"},
  };
  int passed = 0;
  for (const auto& c : cases) {
    for (const Method method : {Method::get, Method::post, Method::postStream, Method::download}) {
      SCOPED_TRACE(c.url.toStdString() + " option " + std::to_string(int(c.plainHttp)) + " method " + std::to_string(int(method)));
      HttpClientOptions options;
      options.plainHttp = c.plainHttp;
      options.connectTimeout = options.sendTimeout = options.receiveTimeout = 2s;
      HttpClient client(options);
      if (c.refusal) {
        const auto failure = test::failureOf(send(client, method, QUrl(c.url)));
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->failureKind(), HttpFailureKind::other);
        EXPECT_EQ(failure->reason(), *c.refusal);
      } else {
        EXPECT_EQ(test::awaitTask(send(client, method, QUrl(c.url))).body, c.body);
        ++passed;
      }
    }
  }
  // Refusals send nothing: the loopback server saw only the passing requests, the proxy only
  // the private address.
  EXPECT_EQ(plain.requests().size(), 8);
  EXPECT_EQ(proxy.connections(), 4);
  for (const auto& line : proxy.requestLines()) EXPECT_TRUE(line.contains("192.168.1.20")) << line.toStdString();
  EXPECT_EQ(passed, 12);
}

TEST_F(HttpUrlPolicyTest, RedirectsPassTheSameRuleFirst) {
  plain.respond("/target", {200, "text/plain", "plain target"});
  tls.respond("/target", {200, "text/plain", "tls target"});
  const auto redirectTo = [](const QString& location) {
    return CannedResponse{.status = 302, .contentType = "text/plain", .body = "moved", .headers = {{"Location", location.toUtf8()}}};
  };
  tls.respond("/to-tls", redirectTo(tls.baseUrl() + "target"));
  tls.respond("/to-plain", redirectTo(plain.baseUrl() + "target"));
  tls.respond("/to-file", redirectTo("file:///etc/passwd"));
  tls.respond("/to-public", redirectTo("http://203.0.113.7/"));
  plain.respond("/plain-to-public", redirectTo("http://203.0.113.7/"));

  // The target answers later than the send limit: a followed redirect is timed afresh, and a
  // 302 turns the POST into a GET with nothing to send.
  tls.respond("/slow", {.status = 200, .contentType = "text/plain", .body = "slow target", .headerDelay = 400ms});
  auto redirect307 = redirectTo(tls.baseUrl() + "slow");
  redirect307.status = 307;
  tls.respond("/post-found", redirectTo(tls.baseUrl() + "slow"));
  tls.respond("/post-307", redirect307);

  HttpClientOptions options = test::loopbackOptions(tls, PlainHttp::offPublicInternet);
  options.sendTimeout = 200ms;
  HttpClient client(options);
  EXPECT_EQ(test::awaitTask(client.get(QUrl(tls.baseUrl() + "to-tls"))).body, "tls target");
  for (const char* path : {"post-found", "post-307"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(test::awaitTask(client.post(QUrl(tls.baseUrl() + path), {}, QByteArray(4096, 'p'))).body, "slow target");
  }
  ASSERT_FALSE(tls.requests().isEmpty());
  EXPECT_EQ(tls.requests().last().method, "POST");
  EXPECT_EQ(tls.requests().last().body, QByteArray(4096, 'p'));
  // A streamed POST follows a redirect too instead of answering with the redirect's own status.
  EXPECT_EQ(test::awaitTask(send(client, Method::postStream, QUrl(tls.baseUrl() + "post-307"))).body, "slow target");
  EXPECT_EQ(tls.requests().last().body, "{\"map\":1}");

  struct Case {
    QString url;
    HttpFailureReason reason;
  };
  const Case cases[] = {
      {tls.baseUrl() + "to-plain", HttpFailureReason::cleartext},
      {tls.baseUrl() + "to-file", HttpFailureReason::scheme},
      {tls.baseUrl() + "to-public", HttpFailureReason::cleartext},
      {plain.baseUrl() + "plain-to-public", HttpFailureReason::cleartext},
  };
  for (const auto& c : cases) {
    for (const Method method : {Method::get, Method::post, Method::postStream, Method::download}) {
      SCOPED_TRACE(c.url.toStdString() + " method " + std::to_string(int(method)));
      const auto failure = test::failureOf(send(client, method, QUrl(c.url)));
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->failureKind(), HttpFailureKind::other);
      EXPECT_EQ(failure->reason(), c.reason);
    }
  }
  EXPECT_FALSE(plain.requestedPaths().contains("/target"));
  EXPECT_EQ(proxy.connections(), 0);
}

TEST_F(HttpUrlPolicyTest, UserInfoNeverAppearsInAFailure) {
  plain.respond("/missing", {404, "text/plain", "no"});
  HttpClientOptions options;
  options.plainHttp = PlainHttp::loopback;
  HttpClient client(options);
  const QString port = QString::number(plain.port());
  const QString unused = QString::number(plain.port() == 1 ? 2 : 1);
  const QString urls[] = {
      "http://user:secret@127.0.0.1:" + port + "/missing",
      "http://user:secret@127.0.0.1:" + unused + "/",  // nothing listens there
      "ftp://user:secret@127.0.0.1:" + port + "/",
      "http://user:secret@203.0.113.7/",
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url.toStdString());
    const auto failure = test::failureOf(client.get(QUrl(url)));
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->message().contains("secret")) << failure->message().toStdString();
    EXPECT_FALSE(failure->detail().contains("secret"));
    if (failure->inner()) {
      EXPECT_FALSE(errorText(failure->inner()).contains("secret"));
    }
  }
}

} // namespace
} // namespace corvane
