#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

namespace corvane::test {

// An HTTP proxy on 127.0.0.1 that becomes the application proxy while it lives. Qt sends loopback
// traffic direct, so whatever reaches it was bound for another address: it records the request
// line and answers "via proxy" without going anywhere.
class RecordingProxy : public QObject {
  Q_OBJECT
 public:
  RecordingProxy();
  ~RecordingProxy() override;

  int connections() const { return connections_; }
  const QList<QByteArray>& requestLines() const { return requestLines_; }

 private:
  QTcpServer server_;
  int connections_ = 0;
  QList<QByteArray> requestLines_;
};

} // namespace corvane::test
