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
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(bool tls) : tls_(tls) {
  if (tls) {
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
  server_->listen(QHostAddress::LocalHost, 0);
  connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (auto* socket = server_->nextPendingConnection()) handle(socket);
  });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QString LoopbackHttpServer::baseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2/").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(server_->serverPort());
}

QSslConfiguration LoopbackHttpServer::clientTls() const {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setCaCertificates({certificate_});
  return config;
}

void LoopbackHttpServer::handle(QTcpSocket* socket) {
  auto* buffer = new QByteArray;
  connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
    delete buffer;
    socket->deleteLater();
  });
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
    buffer->append(socket->readAll());
    const auto end = buffer->indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buffer->left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    for (const auto& line : lines) {
      if (line.toLower().startsWith("user-agent:")) userAgents_ << line.mid(11).trimmed();
    }
    buffer->clear();
    const QByteArray path = requestLine.value(1);
    requestedPaths_ << path;
    answer(socket, path);
  });
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const QByteArray& path) {
  const CannedResponse response = responses_.value(path, CannedResponse{404, "text/plain", "not found"});
  if (response.silent) return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonFor(response.status) + "\r\n";
  head += "Content-Type: " + response.contentType + "\r\nConnection: close\r\n";
  if (response.sendLength) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  head += "\r\n";
  socket->write(head);
  if (response.chunks <= 1 || response.chunkDelay.count() == 0) {
    socket->write(response.body);
    socket->disconnectFromHost();
    return;
  }
  // Send the body in pieces over time.
  const qsizetype piece = (response.body.size() + response.chunks - 1) / response.chunks;
  auto* timer = new QTimer(socket);
  auto offset = std::make_shared<qsizetype>(0);
  QPointer<QTcpSocket> guarded(socket);
  connect(timer, &QTimer::timeout, socket, [guarded, timer, offset, piece, body = response.body] {
    if (!guarded) return;
    guarded->write(body.mid(*offset, piece));
    *offset += piece;
    if (*offset >= body.size()) {
      timer->stop();
      guarded->disconnectFromHost();
    }
  });
  timer->start(response.chunkDelay);
}

} // namespace corvane::test
