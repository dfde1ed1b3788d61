#pragma once

#include "app/log/errors.h"
#include "platform/cancel_token.h"
#include "platform/change_waiter.h"
#include "platform/http_url_policy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <QPointer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace corvane {

struct HttpLimits {
  std::chrono::milliseconds connect;
  std::chrono::milliseconds send;
  std::chrono::milliseconds receive;
};

// How the body of a reply is taken: collected whole, handed to a sink as it arrives, or left in
// the reply for a caller that pulls it.
enum class HttpBodyMode { whole, sink, stream };

struct HttpExchangeSetup {
  std::shared_ptr<QNetworkAccessManager> network;  // kept until the reply is gone
  HttpLimits limits;
  HttpBodyMode mode = HttpBodyMode::whole;
  PlainHttp plainHttp = PlainHttp::never;
  qint64 maxBodyBytes = 0;
  qint64 uploadBytes = 0;
  std::shared_ptr<CancelToken> cancel;
  std::function<void(const QByteArray&)> sink;
  std::function<void(qint64 received, qint64 total)> progress;
};

// One request in flight: it times the connect, send and receive phases, follows redirects only
// where the address rules allow, caps what it collects, and records the first failure. One
// coroutine at a time awaits `nextChange()` and then looks at its state.
class HttpExchange : public ChangeWaiter {
  Q_OBJECT
 public:
  HttpExchange(QNetworkReply* reply, QUrl url, HttpExchangeSetup setup);
  ~HttpExchange() override;

  // Aborts a reply still running and deletes it once control is back in the event loop, so an
  // exchange may be dropped from inside one of its own signals.
  static void discard(HttpExchange* exchange);

  bool headersArrived() const { return headersArrived_; }
  // The reply has ended, or a failure was recorded.
  bool isOver() const { return finished_ || failure_.has_value(); }
  bool isFinished() const { return finished_; }
  QNetworkReply* reply() const { return reply_; }

  // Status, status message and headers, without the body.
  HttpResponse head() const;
  // Throws the failure this reply ended with (an error status included); without one, the
  // collected body with the head.
  HttpResponse result();
  // Throws the recorded failure, if any (time-outs, cancellation, refusals, caps).
  void throwIfFailed() const;
  // Streamed bodies: whatever has arrived since the last call, at most `max` bytes (-1: all).
  QByteArray takeAvailable(qint64 max = -1);
  bool hasErrorStatus() const;
  // Stops a body its reader no longer waits for, as a receive time-out.
  void expire(const QString& message) { fail(HttpFailureKind::receiveTimeout, message); }
  static QString statusMessageFor(int status) { return QStringLiteral("The server answered %1").arg(status); }

 private:
  enum class Phase { connecting, sending, receiving, body };
  struct Failure {
    HttpFailureKind kind;
    QString message;
    HttpFailureReason reason = HttpFailureReason::none;
  };

  void enter(Phase phase);
  void fail(HttpFailureKind kind, QString message, HttpFailureReason reason = HttpFailureReason::none);
  void onHeaders();
  void onReadyRead();
  void onRedirected(const QUrl& target);
  void onTimeout();
  [[noreturn]] void throwReplyError() const;
  HttpClientException exception(const Failure& failure) const;
  QString scrubbed(QString text) const;

  QNetworkReply* reply_;
  QUrl originalUrl_;
  QUrl currentUrl_;
  HttpExchangeSetup setup_;
  QTimer timer_;
  Phase phase_ = Phase::connecting;
  bool headersArrived_ = false;
  bool finished_ = false;
  bool stoppedReading_ = false;
  QList<QSslError> sslErrors_;
  QByteArray body_;
  std::optional<Failure> failure_;
};

} // namespace corvane
