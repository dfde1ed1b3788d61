/*
 * Runs one QNetworkReply through four phases: connecting, sending, receiving and body. Qt's
 * signals move it forward through enter(), which gives each phase its own time limit on one shared
 * timer, and an allowed redirect starts again at connecting. fail() records the first failure and
 * aborts the reply, while notify() tells the waiting side that something changed. At the end
 * result() turns the collected state into a response or an exception; in stream mode the bytes
 * stay in the reply until takeAvailable() fetches them.
 */
#include "platform/http_exchange.h"

#include <QNetworkRequest>

namespace corvane {

namespace {

// An error body is kept only for what the server says about the failure; past this the
// connection is closed instead of reading on.
constexpr qsizetype kErrorBodyLimit = 65536;

// 304 is not in the list: it passes onHeaders() as a final answer and hasErrorStatus() then counts
// it as an error.
bool isRedirectStatus(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

} // namespace

HttpExchange::HttpExchange(QNetworkReply* reply, QUrl url, HttpExchangeSetup setup)
    : reply_(reply), originalUrl_(url), currentUrl_(std::move(url)), setup_(std::move(setup)) {
  reply_->setParent(this);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &HttpExchange::onTimeout);
  // The connection is up once TLS is negotiated or, for plain http, once the first request bytes
  // leave; sending ends when the whole request is out. A late answer is therefore never taken
  // for a connection that could not be made.
  connect(reply_, &QNetworkReply::encrypted, this, [this] {
    // The phase is tested first in these handlers, so a signal that comes late cannot move the
    // exchange backwards or restart a limit.
    if (phase_ == Phase::connecting) enter(Phase::sending);
  });
  // Qt reports the request sent once it is queued in the socket, so a body counts as sent only
  // when the upload progress has reached its end.
  connect(reply_, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
    if (phase_ == Phase::connecting) enter(Phase::sending);
    // A report without a known or non-zero size does not end the phase; 100 of 100 bytes does.
    if (phase_ == Phase::sending && total > 0 && sent >= total) enter(Phase::receiving);
  });
  connect(reply_, &QNetworkReply::requestSent, this, [this] {
    if (phase_ == Phase::connecting) enter(Phase::sending);
    // Without a body there is no upload progress to wait for, so the sent request itself starts
    // the wait for the answer.
    if (phase_ == Phase::sending && setup_.uploadBytes == 0) enter(Phase::receiving);
  });
  connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpExchange::onHeaders);
  connect(reply_, &QNetworkReply::readyRead, this, &HttpExchange::onReadyRead);
  connect(reply_, &QNetworkReply::redirected, this, &HttpExchange::onRedirected);
  connect(reply_, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) { sslErrors_ = errors; });
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    // Bytes of an error body are not reported as progress of the wanted content.
    if (setup_.progress && !hasErrorStatus()) setup_.progress(received, total);
  });
  connect(reply_, &QNetworkReply::finished, this, [this] {
    // The last bytes are taken before finished_ is set, because afterwards fail() would ignore a
    // whole body that turns out too large.
    onReadyRead();
    finished_ = true;
    timer_.stop();
    notify();
  });
  if (setup_.cancel) {
    connect(setup_.cancel.get(), &CancelToken::cancelled, this,
            [this] { fail(HttpFailureKind::cancelled, QStringLiteral("The request was cancelled.")); });
  }
  enter(Phase::connecting);
}

// The reply goes before the manager it belongs to, which the setup may hold last.
HttpExchange::~HttpExchange() { delete reply_; }

// Deleter of HttpExchangeHandle. The waiter is let go before abort(), which emits finished at once
// and so runs the handler that calls notify(). deleteLater() leaves the object standing for any of
// its own slots still on the stack.
void HttpExchange::discard(HttpExchange* exchange) {
  exchange->blockSignals(true);
  exchange->forgetWaiter();
  exchange->timer_.stop();
  if (!exchange->reply_->isFinished()) exchange->reply_->abort();
  exchange->deleteLater();
}

// Each phase gets its full limit, and time left over is not carried on: with the default options,
// a connection made after 3000 of its 8000 ms still leaves 30000 ms for sending.
void HttpExchange::enter(Phase phase) {
  phase_ = phase;
  timer_.stop();
  switch (phase) {
    case Phase::connecting: timer_.start(setup_.limits.connect); break;
    case Phase::sending: timer_.start(setup_.limits.send); break;
    case Phase::receiving: timer_.start(setup_.limits.receive); break;
    case Phase::body:
      // A streamed body has no limit here: its reader guards the time it allows a reply.
      if (setup_.mode != HttpBodyMode::stream) timer_.start(setup_.limits.receive);
      break;
  }
}

void HttpExchange::fail(HttpFailureKind kind, QString message, HttpFailureReason reason) {
  // The first failure wins. A finished reply can no longer fail, except in stream mode, where
  // unread bytes may still be waiting and a cancel or deadline must end the reading.
  if (failure_ || (finished_ && setup_.mode != HttpBodyMode::stream)) return;
  // Stored before abort(), whose finished signal leads back into onReadyRead(); that returns at
  // once when a failure is set, and result() reports this failure rather than Qt's cancelled
  // operation.
  failure_ = Failure{kind, std::move(message), reason};
  timer_.stop();
  if (!reply_->isFinished()) reply_->abort();
  notify();
}

void HttpExchange::onTimeout() {
  const auto limit = [](std::chrono::milliseconds ms) { return QString::number(ms.count()); };
  switch (phase_) {
    case Phase::connecting:
      fail(HttpFailureKind::connectionTimeout,
           QStringLiteral("The connection was not made within %1 ms.").arg(limit(setup_.limits.connect)));
      break;
    case Phase::sending:
      fail(HttpFailureKind::sendTimeout, QStringLiteral("The request was not sent within %1 ms.").arg(limit(setup_.limits.send)));
      break;
    case Phase::receiving:
      fail(HttpFailureKind::receiveTimeout,
           QStringLiteral("The server did not answer within %1 ms.").arg(limit(setup_.limits.receive)));
      break;
    case Phase::body:
      fail(HttpFailureKind::receiveTimeout,
           QStringLiteral("The server sent nothing for %1 ms.").arg(limit(setup_.limits.receive)));
      break;
  }
}

void HttpExchange::onRedirected(const QUrl& target) {
  if (auto refusal = urlRefusal(target, setup_.plainHttp, &currentUrl_)) {
    fail(HttpFailureKind::other, refusal->message, refusal->reason);
    return;
  }
  currentUrl_ = target;
  // Only 307 and 308 repeat the body; after the others the next request is a GET.
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A POST answered with 303 goes on as a GET without a body. With the old size kept, the
  // requestSent handler would wait for upload progress that never comes, and the send limit would
  // run out.
  if (status != 307 && status != 308) setup_.uploadBytes = 0;
  enter(Phase::connecting);
  // Qt holds the redirect until this signal, so the address, upload size and phase are already
  // those of the next request when it goes out.
  emit reply_->redirectAllowed();
}

void HttpExchange::onHeaders() {
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A redirect's own headers are not the answer; the policy decides in onRedirected. Qt reports
  // them before it records the redirect's target, so the Location header is what tells.
  if (isRedirectStatus(status) && reply_->hasRawHeader("Location")) return;
  // Status 0 means that no status line has been read yet. The flag lets the answer's headers count
  // once, even if Qt reports metadata again.
  if (headersArrived_ || status == 0) return;
  headersArrived_ = true;
  enter(Phase::body);
  // A missing Content-Length reads as 0 and passes; a whole body is then measured piece by piece
  // in onReadyRead().
  const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  if (setup_.mode != HttpBodyMode::stream && !hasErrorStatus() && length > setup_.maxBodyBytes) {
    fail(HttpFailureKind::badResponse, QStringLiteral("The response is larger than %1 bytes.").arg(setup_.maxBodyBytes),
         HttpFailureReason::tooLarge);
    return;
  }
  // Wakes a caller that waits for the headers alone, as postStream() does.
  notify();
}

void HttpExchange::onReadyRead() {
  // The body of a redirect is skipped here too, since its headers never set headersArrived_.
  if (!headersArrived_ || failure_ || stoppedReading_) return;
  if (setup_.mode == HttpBodyMode::stream) {
    notify();
    return;
  }
  // Restarted with every piece, so the limit measures silence and a slow but steady body can take
  // longer in all.
  if (phase_ == Phase::body && !finished_) timer_.start(setup_.limits.receive);
  // Handled before the sink, so an error page is never written into a download's target. With
  // 60000 bytes held, the next read takes at most 5536.
  if (hasErrorStatus()) {
    while (reply_->bytesAvailable() > 0 && body_.size() < kErrorBodyLimit) body_ += reply_->read(kErrorBodyLimit - body_.size());
    if (body_.size() >= kErrorBodyLimit) {
      // Set before abort() for the same re-entry through finished. This is not a fail(): result()
      // still reports the status, with the part of the body that was kept.
      stoppedReading_ = true;
      timer_.stop();
      if (!reply_->isFinished()) reply_->abort();
    }
    return;
  }
  const QByteArray piece = reply_->readAll();
  if (setup_.mode == HttpBodyMode::sink) {
    if (setup_.sink) setup_.sink(piece);
    return;
  }
  // A body of exactly maxBodyBytes is accepted; one byte more fails.
  if (body_.size() + piece.size() > setup_.maxBodyBytes) {
    fail(HttpFailureKind::badResponse, QStringLiteral("The response is larger than %1 bytes.").arg(setup_.maxBodyBytes),
         HttpFailureReason::tooLarge);
    return;
  }
  body_ += piece;
}

bool HttpExchange::hasErrorStatus() const {
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // 0 stands for no answer yet and is no error; 200 to 299 is success, and everything else is an
  // error, 1xx and 3xx included.
  return status != 0 && (status < 200 || status > 299);
}

HttpResponse HttpExchange::head() const {
  HttpResponse response;
  response.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  response.statusMessage = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  for (const auto& pair : reply_->rawHeaderPairs()) response.headers.append({pair.first, pair.second});
  return response;
}

// Any negative `max` takes all that is buffered, which is how the stream reader's budget of -1
// works.
QByteArray HttpExchange::takeAvailable(qint64 max) { return max < 0 ? reply_->readAll() : reply_->read(max); }

HttpClientException HttpExchange::exception(const Failure& failure) const {
  std::optional<HttpResponse> response;
  if (headersArrived_) {
    response = head();
    // Holds whatever had been collected when the request failed; in stream mode body_ stays empty.
    response->body = body_;
  }
  return HttpClientException(failure.kind, failure.message, std::move(response), nullptr, failure.reason);
}

void HttpExchange::throwIfFailed() const {
  if (failure_) throw exception(*failure_);
}

// Call it once on success, because the body is moved out. The order of the checks matters: a
// recorded failure explains an aborted reply better than Qt's own error does.
HttpResponse HttpExchange::result() {
  throwIfFailed();
  // Qt itself declines some redirects (to another scheme); the redirect answer is no reply.
  const auto error = reply_->error();
  if (error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::InsecureRedirectError ||
      error == QNetworkReply::TooManyRedirectsError) {
    throwReplyError();
  }
  HttpResponse response = head();
  // Checked before the reply's error, since Qt also sets one for a status such as 404, and that
  // would hide the status and body from the caller.
  if (hasErrorStatus()) {
    response.body = body_;
    throw HttpClientException(HttpFailureKind::badResponse, statusMessageFor(response.status), std::move(response));
  }
  // What is left is a reply with a good status or none at all whose transfer broke.
  if (reply_->error() != QNetworkReply::NoError) throwReplyError();
  response.body = std::move(body_);
  return response;
}

QString HttpExchange::scrubbed(QString text) const {
  // Qt's error texts quote the address, user name and password included.
  for (const QUrl& url : {originalUrl_, currentUrl_}) {
    // Without user info the removals below would search for a bare @ and strip every one from the
    // text.
    if (url.userInfo().isEmpty()) continue;
    // Whole addresses are replaced first, in both spellings; once the user info was cut out of
    // them they would no longer match. The removals after it catch user info quoted apart from the
    // full address.
    for (const auto format : {QUrl::PrettyDecoded, QUrl::FullyEncoded}) text.replace(url.toString(format), shownUrl(url));
    text.replace(url.userInfo(QUrl::FullyEncoded) + u'@', QString());
    text.replace(url.userInfo(QUrl::PrettyDecoded) + u'@', QString());
  }
  return text;
}

// Never returns: each case throws, directly or through connectionError(), and the remaining errors
// reach the throw at the end.
void HttpExchange::throwReplyError() const {
  const QString message = scrubbed(reply_->errorString());
  const auto connectionError = [&] {
    throw HttpClientException(HttpFailureKind::connectionError, message, std::nullopt,
                              std::make_exception_ptr(SocketException(message)));
  };
  switch (reply_->error()) {
    case QNetworkReply::SslHandshakeFailedError:
      // Errors recorded by the sslErrors handler mean the certificate was rejected; a handshake
      // that failed without any counts as a connection error.
      if (!sslErrors_.isEmpty()) {
        throw HttpClientException(HttpFailureKind::certificateRejected, message, std::nullopt,
                                  std::make_exception_ptr(TlsException(message, true)));
      }
      connectionError();
      break;
    case QNetworkReply::InsecureRedirectError:
      throw HttpClientException(HttpFailureKind::other, message, std::nullopt, nullptr, HttpFailureReason::cleartext);
    case QNetworkReply::ProtocolUnknownError:
      throw HttpClientException(HttpFailureKind::other, message, std::nullopt, nullptr, HttpFailureReason::scheme);
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolInvalidOperationError:
      // The head is attached once the answer's headers are in; before that there is no status to
      // pass on.
      throw HttpClientException(HttpFailureKind::badResponse, message, headersArrived_ ? std::optional(head()) : std::nullopt);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
      connectionError();
      break;
    default: break;
  }
  throw HttpClientException(HttpFailureKind::other, message, headersArrived_ ? std::optional(head()) : std::nullopt);
}

} // namespace corvane
