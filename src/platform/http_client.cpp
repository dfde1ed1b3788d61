#include "platform/http_client.h"

#include "ai/providers/reach/endpoint_reach.h"
#include "app/log/errors.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace corvane {

bool HttpResponse::isJson() const {
  const QByteArray type = contentType.toLower();
  return type.startsWith("application/json") || type.contains("+json");
}

bool isFetchableUrl(const QUrl& url, bool allowLoopbackHttp) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  return scheme == QLatin1String("http") && allowLoopbackHttp &&
         classifyEndpoint(url.toString()) == EndpointReach::loopback;
}

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), network_(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

QNetworkReply* HttpClient::start(const QUrl& url, std::chrono::milliseconds receiveTimeout) {
  if (!isFetchableUrl(url, options_.allowLoopbackHttp)) {
    throw HttpClientException(QStringLiteral("refused_scheme"), QStringLiteral("Only https addresses are fetched."));
  }
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, options_.userAgent);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(int(receiveTimeout.count()));
  if (options_.tls) request.setSslConfiguration(*options_.tls);
  return network_->get(request);
}

QCoro::Task<HttpResponse> HttpClient::transfer(QNetworkReply* reply, std::shared_ptr<CancelToken> cancel,
                                   std::chrono::milliseconds receiveTimeout,
                                   const std::function<void(const QByteArray&)>& onChunk, const Progress& progress) {
  std::unique_ptr<QNetworkReply> owned(reply);
  QString failure;
  // Until the first byte of the answer arrives, the connect limit applies; afterwards the
  // receive limit between chunks (QNetworkRequest's transfer time-out).
  QTimer connectTimer;
  connectTimer.setSingleShot(true);
  QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] {
    failure = QStringLiteral("connect_timeout");
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
  connectTimer.start(options_.connectTimeout);
  QMetaObject::Connection cancelListener;
  if (cancel) {
    if (cancel->isCancelled()) reply->abort();
    cancelListener = QObject::connect(cancel.get(), &CancelToken::cancelled, reply, [&] {
      failure = QStringLiteral("cancelled");
      reply->abort();
    });
  }
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
    if (progress) progress(received, total);
  });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] { onChunk(reply->readAll()); });

  if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
  QObject::disconnect(cancelListener);
  if (reply->bytesAvailable() > 0) onChunk(reply->readAll());

  if (cancel && cancel->isCancelled()) failure = QStringLiteral("cancelled");
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (failure.isEmpty() && reply->error() == QNetworkReply::OperationCanceledError) {
    failure = QStringLiteral("receive_timeout");  // the transfer time-out aborts this way
  }
  if (!failure.isEmpty()) {
    throw HttpClientException(failure, failure == QLatin1String("cancelled") ? QStringLiteral("The transfer was cancelled.")
                                                                              : QStringLiteral("The transfer timed out."));
  }
  if (status != 0 && (status < 200 || status > 299)) {
    throw HttpClientException(QStringLiteral("status"), QStringLiteral("The server answered %1").arg(status), status);
  }
  if (reply->error() != QNetworkReply::NoError) {
    throw HttpClientException(QStringLiteral("network"), reply->errorString(), status ? std::optional(status) : std::nullopt);
  }
  Q_UNUSED(receiveTimeout);
  HttpResponse head;
  head.status = status;
  head.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  co_return head;
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, std::shared_ptr<CancelToken> cancel) {
  QNetworkReply* reply = start(url, options_.receiveTimeout);
  QByteArray body;
  // Callbacks are built before the co_await: g++ 12 may destroy temporaries made inside a co_await
  // expression twice.
  const std::function<void(const QByteArray&)> collect = [&](const QByteArray& chunk) { body += chunk; };
  const Progress noProgress;
  HttpResponse response = co_await transfer(reply, std::move(cancel), options_.receiveTimeout, collect, noProgress);
  response.body = std::move(body);
  co_return response;
}

QCoro::Task<> HttpClient::download(QUrl url, QIODevice& target, std::shared_ptr<CancelToken> cancel, Progress progress,
                                   std::optional<std::chrono::milliseconds> receiveTimeout) {
  const auto timeout = receiveTimeout.value_or(options_.receiveTimeout);
  QNetworkReply* reply = start(url, timeout);
  QString writeFailure;
  const std::function<void(const QByteArray&)> store = [&](const QByteArray& chunk) {
    if (writeFailure.isEmpty() && target.write(chunk) != chunk.size()) writeFailure = target.errorString();
  };
  co_await transfer(reply, std::move(cancel), timeout, store, progress);
  if (!writeFailure.isEmpty()) throw FileSystemException(ErrorKind::FileSystem, writeFailure);
}

} // namespace corvane
