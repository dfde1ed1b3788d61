#pragma once

#include "platform/cancel_token.h"

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>
#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane {

struct HttpResponse {
  int status = 0;
  QByteArray contentType;
  QByteArray body;
  bool isJson() const;
};

struct HttpClientOptions {
  QByteArray userAgent;
  std::chrono::milliseconds connectTimeout{8000};
  std::chrono::milliseconds receiveTimeout{12000};
  // Plain http is refused unless it goes to this computer (tests run loopback servers).
  bool allowLoopbackHttp = true;
  std::optional<QSslConfiguration> tls;  // default: the system's trust store
};

// A small HTTP client: GET with connect and receive time-outs, a status check, cancellation
// and streamed downloads. Failures raise HttpClientException with a stable failure type:
// "refused_scheme", "connect_timeout", "receive_timeout", "cancelled", "status", "network".
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options);
  ~HttpClient();

  QCoro::Task<HttpResponse> get(QUrl url, std::shared_ptr<CancelToken> cancel = nullptr);

  using Progress = std::function<void(qint64 received, qint64 total)>;
  // Streams the body into `target`; total is -1 while the server has not said the size.
  QCoro::Task<> download(QUrl url, QIODevice& target, std::shared_ptr<CancelToken> cancel, Progress progress,
                         std::optional<std::chrono::milliseconds> receiveTimeout = std::nullopt);

  const HttpClientOptions& options() const { return options_; }

 private:
  QNetworkReply* start(const QUrl& url, std::chrono::milliseconds receiveTimeout);
  QCoro::Task<HttpResponse> transfer(QNetworkReply* reply, std::shared_ptr<CancelToken> cancel, std::chrono::milliseconds receiveTimeout,
                         const std::function<void(const QByteArray&)>& onChunk, const Progress& progress);

  HttpClientOptions options_;
  std::unique_ptr<QNetworkAccessManager> network_;
};

// Whether `url` may be fetched: https anywhere, http only to this computer when allowed.
bool isFetchableUrl(const QUrl& url, bool allowLoopbackHttp);

} // namespace corvane
