#pragma once

#include "app/log/errors.h"
#include "platform/cancel_token.h"
#include "platform/http_url_policy.h"

#include <QByteArray>
#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QIODevice>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace corvane {

class HttpExchange;
using HttpExchangeHandle = std::unique_ptr<HttpExchange, void (*)(HttpExchange*)>;

struct HttpClientOptions {
  QByteArray userAgent;
  // From the call until the connection is up (TLS negotiated, or the first request bytes out).
  std::chrono::milliseconds connectTimeout{8000};
  // From there until the whole request is written.
  std::chrono::milliseconds sendTimeout{30000};
  // From there until the response headers; whole bodies and downloads also allow this long a
  // silence between two pieces. A streamed body has no limit of the client's.
  std::chrono::milliseconds receiveTimeout{12000};
  PlainHttp plainHttp = PlainHttp::never;
  // A whole body larger than this fails as too large.
  qint64 maxBodyBytes = 16 * 1024 * 1024;
  std::optional<QSslConfiguration> tls;  // default: the system's trust store
};

// One request's own send and receive limits, in place of the client's.
struct HttpTimeouts {
  std::optional<std::chrono::milliseconds> send;
  std::optional<std::chrono::milliseconds> receive;
};

// The body of a streamed reply. Its pieces arrive as the server sends them; when the last handle
// goes, or the request's cancel token fires, the connection is closed.
class HttpBodyStream : public std::enable_shared_from_this<HttpBodyStream> {
 public:
  explicit HttpBodyStream(HttpExchangeHandle exchange);
  ~HttpBodyStream();

  // Ends with the body, or throws the HttpClientException that ended it (cancelled, a broken
  // connection). Read it once.
  QCoro::AsyncGenerator<QByteArray> pieces();

  struct Collected {
    QByteArray bytes;
    std::optional<HttpClientException> failure;  // what ended the body early
  };
  // Reads until the body ends, `limit` bytes are held, or `within` has passed (a receive
  // time-out); the connection is closed when reading stops early.
  QCoro::Task<Collected> collect(qsizetype limit, std::chrono::milliseconds within);

 private:
  // Yields at most `budget` bytes in all (-1: the whole body).
  static QCoro::AsyncGenerator<QByteArray> read(std::shared_ptr<HttpBodyStream> self, qint64 budget);
  HttpExchangeHandle exchange_;
};

// The one HTTP client of the application: GET, POST and downloads with connect, send and receive
// time-outs, one rule for where requests may go (every redirect included), capped bodies and
// cancellation. Every failure is an HttpClientException whose kind tells what went wrong.
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options);
  ~HttpClient();

  QCoro::Task<HttpResponse> get(QUrl url, std::shared_ptr<CancelToken> cancel = nullptr);
  // A GET that must carry its own headers (a provider's credentials).
  QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers, std::shared_ptr<CancelToken> cancel = nullptr,
                                HttpTimeouts timeouts = {});
  QCoro::Task<HttpResponse> post(QUrl url, HttpHeaders headers, QByteArray body, std::shared_ptr<CancelToken> cancel = nullptr,
                                 HttpTimeouts timeouts = {});
  // Answers once the headers are in, with `bodyStream` to pull the body from. An error status
  // fails at once, its response carrying the body unread.
  QCoro::Task<HttpResponse> postStream(QUrl url, HttpHeaders headers, QByteArray body,
                                       std::shared_ptr<CancelToken> cancel = nullptr, HttpTimeouts timeouts = {});

  using Progress = std::function<void(qint64 received, qint64 total)>;
  // Streams the body into `target`; total is -1 while the server has not said the size.
  // `receiveTimeout` replaces the client's for this transfer.
  QCoro::Task<> download(QUrl url, QIODevice& target, std::shared_ptr<CancelToken> cancel, Progress progress,
                         std::optional<std::chrono::milliseconds> receiveTimeout = std::nullopt);

  const HttpClientOptions& options() const { return options_; }

 private:
  struct Call;
  HttpExchangeHandle start(const Call& call);
  static QCoro::Task<> settle(HttpExchange& exchange, bool untilHeaders);

  HttpClientOptions options_;
  // Shared with every request in flight, which may outlive the client (a replaced AI client's
  // stream is read to its end).
  std::shared_ptr<QNetworkAccessManager> network_;
};

} // namespace corvane
