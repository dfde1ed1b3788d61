#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>

#include <chrono>
#include <functional>

namespace corvane::test {

struct CannedResponse {
  int status = 200;
  QByteArray contentType = "application/json";
  QByteArray body;
  // Sent in pieces this far apart (0: all at once), to test progress, cancel and time-outs.
  std::chrono::milliseconds chunkDelay{0};
  int chunks = 1;
  bool sendLength = true;
  // Answer nothing at all (for connect/receive time-outs).
  bool silent = false;
};

// An HTTP/1.1 server on 127.0.0.1 for tests, plain or TLS with a self-signed certificate that
// the test's client trusts. Each path gets a canned response; requests are recorded.
class LoopbackHttpServer : public QObject {
  Q_OBJECT
 public:
  // With `tls`, the certificate and key made for the tests at build time are used.
  explicit LoopbackHttpServer(bool tls);
  ~LoopbackHttpServer() override;

  void respond(const QByteArray& path, CannedResponse response) { responses_[path] = std::move(response); }
  QString baseUrl() const;  // "https://127.0.0.1:<port>/"
  // A client configuration that trusts this server's certificate.
  QSslConfiguration clientTls() const;

  QList<QByteArray> requestedPaths() const { return requestedPaths_; }
  QList<QByteArray> userAgents() const { return userAgents_; }

 private:
  void handle(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const QByteArray& path);

  bool tls_;
  QTcpServer* server_;
  QSslCertificate certificate_;
  QHash<QByteArray, CannedResponse> responses_;
  QList<QByteArray> requestedPaths_;
  QList<QByteArray> userAgents_;
};

} // namespace corvane::test
