#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QTcpSocket>

#include <QCoroAbstractSocket>
#include <QCoroTask>

#include <functional>

namespace corvane::test {

// The floor of the streaming benchmarks: sends a raw HTTP request to 127.0.0.1 on a bare
// QTcpSocket and hands each body line (trimmed, the headers skipped) to `onLine` until it answers
// false or the server closes. Knows nothing of lengths or chunking: the servers send plain bodies.
inline QCoro::Task<> readBodyLines(quint16 port, QByteArray request, std::function<bool(QByteArrayView line)> onLine) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  co_await qCoro(socket).waitForConnected();
  socket.write(request);
  QByteArray pending;
  bool inBody = false;
  for (bool done = false; !done;) {
    const QByteArray piece = co_await qCoro(socket).readAll();
    if (piece.isEmpty() && socket.state() != QAbstractSocket::ConnectedState) break;
    pending += piece;
    qsizetype start = 0;
    for (qsizetype feed; !done && (feed = pending.indexOf('\n', start)) >= 0; start = feed + 1) {
      const QByteArrayView line = QByteArrayView(pending).sliced(start, feed - start).trimmed();
      if (!inBody) {
        inBody = line.isEmpty();
        continue;
      }
      done = !onLine(line);
    }
    pending.remove(0, start);
  }
}

} // namespace corvane::test
