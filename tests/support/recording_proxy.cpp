/*
 * The constructor makes a loopback listener the application-wide proxy and the destructor sets no
 * proxy at all, so an earlier proxy is not restored and lifetimes should not overlap.
 */
#include "support/recording_proxy.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <memory>

namespace corvane::test {

RecordingProxy::RecordingProxy() {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (auto* socket = server_.nextPendingConnection()) {
      ++connections_;
      // A request head may arrive over several reads, so each connection gathers bytes in its own
      // buffer, kept alive by the handler's copy of the pointer.
      auto buffer = std::make_shared<QByteArray>();
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const auto end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        requestLines_ << buffer->left(buffer->indexOf("\r\n"));
        buffer->clear();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvia proxy");
        socket->disconnectFromHost();
      });
    }
  });
  // The port is known only once listen has picked a free one.
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server_.serverPort()));
}

RecordingProxy::~RecordingProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy)); }

} // namespace corvane::test
