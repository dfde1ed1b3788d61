#pragma once

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QWebSocketServer>

#include <chrono>
#include <memory>
#include <ostream>
#include <utility>

namespace corvane::test {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct CannedResponse {
  int status = 200;
  QByteArray contentType = "application/json";
  QByteArray body;
  // Sent in this many equal pieces this far apart (0: all at once), to test progress, cancel and
  // time-outs.
  std::chrono::milliseconds chunkDelay{0};
  int chunks = 1;
  bool sendLength = true;
  // Answer nothing at all (for connect/receive time-outs).
  bool silent = false;
  // Empty: the usual phrase for the status.
  QByteArray statusMessage;
  HeaderList headers;  // besides Content-Type, Connection and the length or chunking
  // The body cut at these byte offsets into raw pieces, `pause` apart (in place of `chunks`).
  QList<qsizetype> cuts;
  std::chrono::milliseconds pause{0};
  bool chunked = false;  // each piece one chunk
  // Time between reading the whole request and sending the headers.
  std::chrono::milliseconds headerDelay{0};
  // After the last piece: end the reply, close the connection before the body's end (a chunked
  // body without its final chunk, a body short of its length), or keep it open and silent.
  enum class Ending { complete, drop, hold } ending = Ending::complete;
  // Read the request head, then nothing more: the client cannot finish sending its body.
  bool stopReading = false;
};

struct RecordedRequest {
  QByteArray method;
  QByteArray path;
  HeaderList headers;
  QByteArray body;
  QByteArray header(const QByteArray& name) const;  // first of that name, any case
};

// An HTTP/1.1 server on 127.0.0.1 for tests, plain or TLS with a self-signed certificate that
// the test's client trusts. Each path gets a scripted sequence of replies; requests are recorded.
class LoopbackHttpServer : public QObject {
  Q_OBJECT
 public:
  // stalledTls accepts connections for an https address and never answers the handshake.
  enum class Transport { plain, tls, stalledTls };
  // With `tls`, the certificate and key made for the tests at build time are used.
  explicit LoopbackHttpServer(bool tls) : LoopbackHttpServer(tls ? Transport::tls : Transport::plain) {}
  explicit LoopbackHttpServer(Transport transport);
  ~LoopbackHttpServer() override;

  void respond(const QByteArray& path, CannedResponse response) { script(path, {std::move(response)}); }
  // Each request to `path` takes the next reply; the last one repeats. Unscripted paths get 404.
  void script(const QByteArray& path, QList<CannedResponse> replies) { scripts_[path] = std::move(replies); }
  // Each request to `path` is answered by `reply` once its whole body has arrived, ahead of any script.
  void route(const QByteArray& path, std::function<CannedResponse(const RecordedRequest&)> reply) { routes_[path] = std::move(reply); }
  // Connections whose request is for `path` go to `sockets` from their first byte, on this port.
  void handOver(const QByteArray& path, QWebSocketServer* sockets) { handOvers_[path] = sockets; }
  QString baseUrl() const;  // "https://127.0.0.1:<port>/"
  quint16 port() const { return server_->serverPort(); }
  // A client configuration that trusts this server's certificate.
  QSslConfiguration clientTls() const;

  QList<QByteArray> requestedPaths() const;
  QList<QByteArray> userAgents() const;
  const QList<RecordedRequest>& requests() const { return requests_; }
  int connections() const { return connections_; }
  // Connections the client closed while a reply was still being sent or held open.
  int earlyCloses() const { return earlyCloses_; }

 private:
  struct Exchange;
  void handle(QTcpSocket* socket);
  void readRequest(QTcpSocket* socket, const std::shared_ptr<Exchange>& exchange);
  // Passes the connection on when its request line names a handed-over path; false until that
  // line has arrived, or when it names another path.
  bool handedOver(QTcpSocket* socket);
  CannedResponse nextReply(const QByteArray& path);
  void answer(QTcpSocket* socket, const std::shared_ptr<Exchange>& exchange);

  Transport transport_;
  QTcpServer* server_;
  QSslCertificate certificate_;
  QHash<QByteArray, QList<CannedResponse>> scripts_;
  QHash<QByteArray, std::function<CannedResponse(const RecordedRequest&)>> routes_;
  QHash<QByteArray, QWebSocketServer*> handOvers_;
  QList<RecordedRequest> requests_;
  int connections_ = 0;
  int earlyCloses_ = 0;
};

// A port on the loopback host where nothing listens.
quint16 closedLoopbackPort();

inline void PrintTo(LoopbackHttpServer::Transport transport, std::ostream* out) {
  switch (transport) {
    case LoopbackHttpServer::Transport::plain: *out << "plain"; break;
    case LoopbackHttpServer::Transport::tls: *out << "tls"; break;
    case LoopbackHttpServer::Transport::stalledTls: *out << "stalledTls"; break;
  }
}

} // namespace corvane::test
