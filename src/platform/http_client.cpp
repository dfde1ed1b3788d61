/*
 * Turns each request into an HttpExchange and waits for it in a coroutine. The public methods fill
 * a Call, start() checks it and hands it to the network manager, settle() sleeps until the
 * exchange is over or has its headers, and result() gives the response or throws. Streamed replies
 * move their exchange into an HttpBodyStream, which pulls the body out piece by piece and keeps
 * the connection for as long as it lives.
 */
#include "platform/http_client.h"

#include "platform/http_exchange.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace corvane {

struct HttpClient::Call {
  QByteArray method;
  QUrl url;
  // Borrowed from the calling coroutine's parameter; start() copies the headers into the request
  // before it returns and keeps no pointer.
  const HttpHeaders* headers = nullptr;
  QByteArray body;
  HttpBodyMode mode = HttpBodyMode::whole;
  std::chrono::milliseconds receiveTimeout;
  std::optional<std::chrono::milliseconds> sendTimeout;
  std::shared_ptr<CancelToken> cancel;
  std::function<void(const QByteArray&)> sink;
  Progress progress;
};

HttpBodyStream::HttpBodyStream(HttpExchangeHandle exchange) : exchange_(std::move(exchange)) {}

HttpBodyStream::~HttpBodyStream() = default;

QCoro::AsyncGenerator<QByteArray> HttpBodyStream::pieces() { return read(shared_from_this(), -1); }

// The generator holds `self`, so the stream and its exchange outlive a caller that drops its own
// handle while reading. With a budget of 10, a piece of 6 bytes leaves 4 for the next read, and
// the loop ends at 0; -1 never gets there.
QCoro::AsyncGenerator<QByteArray> HttpBodyStream::read(std::shared_ptr<HttpBodyStream> self, qint64 budget) {
  HttpExchange& exchange = *self->exchange_;
  while (budget != 0) {
    exchange.throwIfFailed();
    QByteArray piece = exchange.takeAvailable(budget);
    if (!piece.isEmpty()) {
      if (budget > 0) budget -= piece.size();
      co_yield piece;
      continue;
    }
    // Asked after the buffer came back empty, so bytes that arrived together with the end are
    // still yielded.
    if (exchange.isFinished()) break;
    co_await exchange.nextChange();
  }
  // A connection that broke midway throws through result(). Error statuses are left out because Qt
  // reports them as reply errors too, and their bodies must stay readable to the end.
  if (budget != 0 && !exchange.hasErrorStatus() && exchange.reply()->error() != QNetworkReply::NoError) exchange.result();
}

QCoro::Task<HttpBodyStream::Collected> HttpBodyStream::collect(qsizetype limit, std::chrono::milliseconds within) {
  Collected collected;
  QTimer deadline;
  deadline.setSingleShot(true);
  HttpExchange* exchange = exchange_.get();
  // The time covers the whole body, not the gap between two pieces, and the message reaches the
  // reader below as a failure.
  QObject::connect(&deadline, &QTimer::timeout, exchange, [exchange, within] {
    exchange->expire(QStringLiteral("The body did not arrive within %1 ms.").arg(within.count()));
  });
  deadline.start(within);
  try {
    auto body = read(shared_from_this(), limit);
    for (auto it = co_await body.begin(); it != body.end(); co_await ++it) collected.bytes += *it;
  } catch (const HttpClientException& error) {
    // The failure is returned beside the bytes read so far instead of being thrown, so a partial
    // body is not lost.
    collected.failure = error;
  }
  // A body of exactly `limit` bytes also ends here, since the reader stops at its budget without
  // learning whether more would follow.
  if (collected.bytes.size() >= limit) exchange->expire(QStringLiteral("Reading stopped at %1 bytes.").arg(limit));
  co_return collected;
}

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), network_(std::make_shared<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

// Both refusals are thrown before anything reaches the network. The calls come from coroutines, so
// the caller meets the exception when awaiting the task.
HttpExchangeHandle HttpClient::start(const Call& call) {
  if (auto refusal = urlRefusal(call.url, options_.plainHttp)) {
    throw HttpClientException(HttpFailureKind::other, refusal->message, std::nullopt, nullptr, refusal->reason);
  }
  if (call.cancel && call.cancel->isCancelled()) {
    throw HttpClientException(HttpFailureKind::cancelled, QStringLiteral("The request was cancelled."));
  }
  QNetworkRequest request(call.url);
  if (!options_.userAgent.isEmpty()) request.setRawHeader("User-Agent", options_.userAgent);
  // Every redirect passes the address rules before it is followed (HttpExchange::onRedirected).
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  // HTTP/1.1 reports each phase of a request (encrypted, upload progress, request sent), which
  // the time-outs follow; model servers gain nothing from multiplexing one request.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  if (options_.tls) request.setSslConfiguration(*options_.tls);
  if (call.headers) {
    // Set after the client's own User-Agent, so a caller's header of that name replaces it; of two
    // equal names the last one counts.
    for (const auto& [name, value] : *call.headers) request.setRawHeader(name, value);
  }
  // Looked up after the caller's headers are in, so this default fills a gap and does not override
  // a given type.
  if (call.method == "POST" && request.header(QNetworkRequest::ContentTypeHeader).isNull()) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
  }
  QNetworkReply* reply = call.method == "POST" ? network_->post(request, call.body) : network_->get(request);
  HttpExchangeSetup setup{
      .network = network_,
      .limits = {options_.connectTimeout, call.sendTimeout.value_or(options_.sendTimeout), call.receiveTimeout},
      .mode = call.mode,
      .plainHttp = options_.plainHttp,
      .maxBodyBytes = options_.maxBodyBytes,
      .uploadBytes = call.body.size(),
      .cancel = call.cancel,
      .sink = call.sink,
      .progress = call.progress,
  };
  // The handle's deleter is discard(), so dropping it at any point, a thrown exception included,
  // aborts a request that is still running.
  return HttpExchangeHandle(new HttpExchange(reply, call.url, std::move(setup)), &HttpExchange::discard);
}

QCoro::Task<> HttpClient::settle(HttpExchange& exchange, bool untilHeaders) {
  // The state is checked again after every wake-up, because a change need not be the one awaited
  // here.
  while (!exchange.isOver() && !(untilHeaders && exchange.headersArrived())) {
    co_await exchange.nextChange();
  }
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, std::shared_ptr<CancelToken> cancel) {
  return get(std::move(url), HttpHeaders{}, std::move(cancel));
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers, std::shared_ptr<CancelToken> cancel,
                                          HttpTimeouts timeouts) {
  Call call{.method = "GET", .url = std::move(url), .headers = &headers,
            .receiveTimeout = timeouts.receive.value_or(options_.receiveTimeout), .cancel = std::move(cancel)};
  HttpExchangeHandle exchange = start(call);
  co_await settle(*exchange, false);
  co_return exchange->result();
}

QCoro::Task<HttpResponse> HttpClient::post(QUrl url, HttpHeaders headers, QByteArray body, std::shared_ptr<CancelToken> cancel,
                                           HttpTimeouts timeouts) {
  Call call{.method = "POST", .url = std::move(url), .headers = &headers, .body = std::move(body),
            .receiveTimeout = timeouts.receive.value_or(options_.receiveTimeout), .sendTimeout = timeouts.send,
            .cancel = std::move(cancel)};
  HttpExchangeHandle exchange = start(call);
  co_await settle(*exchange, false);
  co_return exchange->result();
}

QCoro::Task<HttpResponse> HttpClient::postStream(QUrl url, HttpHeaders headers, QByteArray body,
                                                 std::shared_ptr<CancelToken> cancel, HttpTimeouts timeouts) {
  Call call{.method = "POST", .url = std::move(url), .headers = &headers, .body = std::move(body),
            .mode = HttpBodyMode::stream, .receiveTimeout = timeouts.receive.value_or(options_.receiveTimeout),
            .sendTimeout = timeouts.send, .cancel = std::move(cancel)};
  HttpExchangeHandle exchange = start(call);
  co_await settle(*exchange, true);
  exchange->throwIfFailed();
  if (!exchange->headersArrived()) exchange->result();  // ended before any answer: throws its failure
  HttpResponse response = exchange->head();
  // Read before the exchange is moved into the body stream, after which `exchange` is empty.
  const bool errorStatus = exchange->hasErrorStatus();
  response.bodyStream = std::make_shared<HttpBodyStream>(std::move(exchange));
  if (errorStatus) {
    const QString message = HttpExchange::statusMessageFor(response.status);
    // The response travels inside the exception with its bodyStream, so the catcher can still
    // collect() what the server said about the error.
    throw HttpClientException(HttpFailureKind::badResponse, message, std::move(response));
  }
  co_return response;
}

QCoro::Task<> HttpClient::download(QUrl url, QIODevice& target, std::shared_ptr<CancelToken> cancel, Progress progress,
                                   std::optional<std::chrono::milliseconds> receiveTimeout) {
  QString writeFailure;
  Call call{.method = "GET", .url = std::move(url), .mode = HttpBodyMode::sink,
            .receiveTimeout = receiveTimeout.value_or(options_.receiveTimeout), .cancel = std::move(cancel),
            .sink = [&](const QByteArray& piece) {
              // After the first failed or short write, later pieces are dropped and that first
              // error text is kept.
              if (writeFailure.isEmpty() && target.write(piece) != piece.size()) writeFailure = target.errorString();
            },
            .progress = std::move(progress)};
  HttpExchangeHandle exchange = start(call);
  co_await settle(*exchange, false);
  // Network and status failures come first; the write failure is reported when the transfer itself
  // succeeded.
  exchange->result();
  if (!writeFailure.isEmpty()) throw FileSystemException(ErrorKind::FileSystem, writeFailure);
}

} // namespace corvane
