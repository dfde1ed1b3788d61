/*
 * Serves scripted HTTP/1.1 replies over loopback, one request per connection, driven by socket
 * signals and timers. handle() gives a socket an exchange that its handlers share and keep alive;
 * readRequest() fills it over as many reads as the request takes, picks the reply and leads to
 * answer(), which writes it in pieces. The exchange's replying and done flags decide whether a
 * client's close counts as early. Replies are looked up while a request arrives, so they must be
 * set before it is sent.
 */
#include "support/loopback_http_server.h"

#include <QFile>
#include <QPointer>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

namespace corvane::test {

namespace {

QByteArray readFile(const char* path) {
  QFile file(QString::fromUtf8(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonFor(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Cuts win over chunks, and chunks count only with a delay; otherwise the body is one piece. Cuts
// 3 and 7 of a 10-byte body give pieces of 3, 4 and 3 bytes.
QList<QByteArray> piecesOf(const CannedResponse& response) {
  QList<QByteArray> pieces;
  if (!response.cuts.isEmpty()) {
    qsizetype from = 0;
    for (const qsizetype cut : response.cuts) {
      pieces << response.body.mid(from, cut - from);
      from = cut;
    }
    pieces << response.body.mid(from);
  } else if (response.chunks > 1 && response.chunkDelay.count() > 0) {
    // Rounded up so that no more than `chunks` pieces result: 10 bytes in 4 chunks gives a size of
    // 3 and pieces of 3, 3, 3 and 1.
    const qsizetype size = (response.body.size() + response.chunks - 1) / response.chunks;
    for (qsizetype from = 0; from < response.body.size(); from += size) pieces << response.body.mid(from, size);
  } else {
    pieces << response.body;
  }
  return pieces;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

// One connection's request as it is read and the reply as it is sent.
struct LoopbackHttpServer::Exchange {
  QByteArray buffer;
  bool headParsed = false;
  qsizetype bodyLength = 0;
  RecordedRequest request;
  CannedResponse reply;
  // Set once the request is taken, even if nothing is ever sent; later reads are then ignored.
  bool replying = false;
  bool done = false;
  QMetaObject::Connection closing;
};

LoopbackHttpServer::LoopbackHttpServer(Transport transport) : transport_(transport) {
  // stalledTls takes the plain server below, so nothing there ever answers the client's handshake.
  if (transport == Transport::tls) {
    auto* sslServer = new QSslServer(this);
    certificate_ = QSslCertificate(readFile(CORVANE_TEST_TLS_CERT), QSsl::Pem);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate_);
    config.setPrivateKey(QSslKey(readFile(CORVANE_TEST_TLS_KEY), QSsl::Rsa, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    sslServer->setSslConfiguration(config);
    server_ = sslServer;
  } else {
    server_ = new QTcpServer(this);
  }
  // Port 0 lets the system pick a free port, which baseUrl() and port() read back.
  server_->listen(QHostAddress::LocalHost, 0);
  // Unlike newConnection, this signal comes only when the socket is already in the queue, which
  // for TLS is after the handshake.
  connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (auto* socket = server_->nextPendingConnection()) handle(socket);
  });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QString LoopbackHttpServer::baseUrl() const {
  const bool https = transport_ != Transport::plain;
  return QStringLiteral("%1://127.0.0.1:%2/").arg(https ? QStringLiteral("https") : QStringLiteral("http")).arg(server_->serverPort());
}

QSslConfiguration LoopbackHttpServer::clientTls() const {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  // Replaces the system's authorities, so a client with this configuration trusts this one
  // certificate only.
  config.setCaCertificates({certificate_});
  return config;
}

QList<QByteArray> LoopbackHttpServer::requestedPaths() const {
  QList<QByteArray> paths;
  for (const auto& request : requests_) paths << request.path;
  return paths;
}

QList<QByteArray> LoopbackHttpServer::userAgents() const {
  QList<QByteArray> agents;
  for (const auto& request : requests_) agents << request.header("user-agent");
  return agents;
}

bool LoopbackHttpServer::handedOver(QTcpSocket* socket) {
  // Peeking leaves the bytes in the socket, so the WebSocket server can read the handshake from
  // its start. "GET /ws HTTP/1.1" yields "/ws".
  const QList<QByteArray> requestLine = socket->peek(8192).split('\n').value(0).trimmed().split(' ');
  QWebSocketServer* sockets = handOvers_.value(requestLine.value(1));
  if (!sockets) return false;
  // This server's handlers must be off before the socket changes hands, or both would read from
  // it.
  disconnect(socket, nullptr, this, nullptr);
  sockets->handleConnection(socket);
  return true;
}

CannedResponse LoopbackHttpServer::nextReply(const QByteArray& path) {
  auto found = scripts_.find(path);
  if (found == scripts_.end() || found->isEmpty()) return CannedResponse{404, "text/plain", "not found"};
  // A script of 503 then 200 answers 503, 200, 200 and so on. The last reply is never removed, so
  // the list does not run empty.
  return found->size() > 1 ? found->takeFirst() : found->first();
}

void LoopbackHttpServer::handle(QTcpSocket* socket) {
  ++connections_;
  auto exchange = std::make_shared<Exchange>();
  // Bound to the server: sockets closing while the server is torn down must not count into it.
  exchange->closing = connect(socket, &QTcpSocket::disconnected, this, [this, socket, exchange] {
    if (exchange->replying && !exchange->done) ++earlyCloses_;
    socket->deleteLater();
  });
  if (transport_ == Transport::stalledTls) return;  // reads nothing, answers nothing
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, exchange] { readRequest(socket, exchange); });
}

void LoopbackHttpServer::readRequest(QTcpSocket* socket, const std::shared_ptr<Exchange>& exchange) {
  if (exchange->replying) return;
  // Only possible while no byte has been taken from the socket. Until the request line is
  // complete, nothing is read and the next readyRead tries again.
  if (!exchange->headParsed && exchange->buffer.isEmpty() && !handOvers_.isEmpty()) {
    if (!socket->canReadLine()) return;
    if (handedOver(socket)) {
      disconnect(exchange->closing);
      return;
    }
  }
  exchange->buffer.append(socket->readAll());
  if (!exchange->headParsed) {
    const auto end = exchange->buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = exchange->buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    exchange->request.method = requestLine.value(0);
    // The target is kept whole, so a query string is part of the path that scripts and routes must
    // match.
    exchange->request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const auto colon = lines[i].indexOf(':');
      // Splits at the first colon, so "Host: a:80" keeps "a:80" as its value; trimming also drops
      // the '\r' left by the split.
      if (colon > 0) exchange->request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Without the header this is 0, and the request is complete as soon as its head is.
    exchange->bodyLength = exchange->request.header("content-length").toLongLong();
    exchange->buffer.remove(0, end + 4);
    exchange->headParsed = true;
    // Chosen before the body arrives because stopReading has to take effect now. This uses up a
    // scripted reply even if a route replaces it below.
    exchange->reply = nextReply(exchange->request.path);
    if (exchange->reply.stopReading) {
      exchange->request.body = exchange->buffer;
      requests_ << exchange->request;
      exchange->replying = true;  // the client closing now is early
      // With a bounded buffer that nobody empties, Qt stops reading from the system, whose own
      // buffers then fill until the client's sending stalls.
      socket->setReadBufferSize(64 * 1024);
      disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
      return;
    }
  }
  if (exchange->buffer.size() < exchange->bodyLength) return;
  exchange->request.body = exchange->buffer.left(exchange->bodyLength);
  requests_ << exchange->request;
  if (const auto routed = routes_.find(exchange->request.path); routed != routes_.end()) exchange->reply = (*routed)(exchange->request);
  exchange->replying = true;
  // The connection stays open with replying set, so a client that gives up counts as an early
  // close.
  if (exchange->reply.silent) return;
  if (exchange->reply.headerDelay.count() > 0) {
    // The socket is the timer's context: if it is destroyed during the delay, no answer is
    // attempted.
    QTimer::singleShot(exchange->reply.headerDelay, socket, [this, socket, exchange] { answer(socket, exchange); });
  } else {
    answer(socket, exchange);
  }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const std::shared_ptr<Exchange>& exchange) {
  const CannedResponse& reply = exchange->reply;
  const bool drop = reply.ending == CannedResponse::Ending::drop;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                    (reply.statusMessage.isEmpty() ? reasonFor(reply.status) : reply.statusMessage) + "\r\n";
  head += "Content-Type: " + reply.contentType + "\r\nConnection: close\r\n";
  if (reply.chunked) {
    head += "Transfer-Encoding: chunked\r\n";
  } else if (reply.sendLength) {
    // A dropped reply announces one byte more than it sends, 11 for a 10-byte body, so the client
    // can tell that the body was cut short.
    head += "Content-Length: " + QByteArray::number(reply.body.size() + (drop ? 1 : 0)) + "\r\n";
  }
  for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
  socket->write(head + "\r\n");

  // Shared, because the copy of sendNext held by the timer must use up the same list.
  auto pieces = std::make_shared<QList<QByteArray>>(piecesOf(reply));
  const auto pause = reply.cuts.isEmpty() ? reply.chunkDelay : reply.pause;
  QPointer<QTcpSocket> guarded(socket);
  // Writes the next piece; true once none is left, after ending the reply as scripted.
  auto sendNext = [guarded, exchange, pieces]() {
    if (!guarded) return true;
    const CannedResponse& reply = exchange->reply;
    if (!pieces->isEmpty()) {
      const QByteArray piece = pieces->takeFirst();
      if (!reply.chunked) {
        guarded->write(piece);
      } else if (!piece.isEmpty()) {
        // The size is in hex, so 26 bytes start with "1a". An empty piece is skipped because a
        // chunk of size 0 would end the body.
        guarded->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
      }
      if (!pieces->isEmpty()) return false;
    }
    switch (reply.ending) {
      case CannedResponse::Ending::complete:
        if (reply.chunked) guarded->write("0\r\n\r\n");
        // Set before disconnecting, so the disconnected handler does not take the server's own
        // close for an early one. disconnectFromHost() still sends what is waiting to be written.
        exchange->done = true;
        guarded->disconnectFromHost();
        break;
      case CannedResponse::Ending::drop:
        exchange->done = true;
        guarded->disconnectFromHost();
        break;
      // done stays false, so the client's later close counts as early.
      case CannedResponse::Ending::hold: break;
    }
    return true;
  };
  if (pause.count() == 0) {
    while (!sendNext()) {
    }
    return;
  }
  // The first piece goes out at once and the timer serves the rest: three pieces 50 ms apart leave
  // at about 0, 50 and 100 ms.
  if (sendNext()) return;
  auto* timer = new QTimer(socket);
  connect(timer, &QTimer::timeout, socket, [timer, sendNext] {
    if (sendNext()) timer->stop();
  });
  timer->start(pause);
}

// Listens briefly to have the system name a free port, then releases it.
quint16 closedLoopbackPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

} // namespace corvane::test
