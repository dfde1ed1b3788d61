#pragma once

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QWebSocketServer>

#include <chrono>

namespace corvane::test {

// One thing the scripted socket does: a text or binary frame, or closing the connection.
struct ScriptedFrame {
  enum class Kind { text, binary, close } kind = Kind::text;
  QByteArray data;
};

inline ScriptedFrame textFrame(QByteArray data) { return {ScriptedFrame::Kind::text, std::move(data)}; }
inline ScriptedFrame binaryFrame(QByteArray data) { return {ScriptedFrame::Kind::binary, std::move(data)}; }
inline ScriptedFrame closeFrame() { return {ScriptedFrame::Kind::close, {}}; }

// A WebSocket endpoint on "/llm" of a loopback HTTP server (one port, as the runtime serves it).
// The n-th message a client sends is answered with the n-th list of frames, all written at once;
// a message past the script, or an empty list, is met with silence. Every message is recorded.
// With several sessions scripted, the n-th connection from then on takes the n-th script, the last
// repeating.
class ScriptedLlmSocket : public QObject {
  Q_OBJECT
 public:
  explicit ScriptedLlmSocket(LoopbackHttpServer& http);

  using Session = QList<QList<ScriptedFrame>>;
  void script(Session replies) { scriptSessions({std::move(replies)}); }
  void scriptSessions(QList<Session> sessions) {
    sessions_ = std::move(sessions);
    scriptedAt_ = connections_;
  }
  const QList<QByteArray>& received() const { return received_; }
  int connections() const { return connections_; }
  // Clients whose connection has ended, by either side.
  int closed() const { return closed_; }

 signals:
  void messageReceived(const QByteArray& message);

 private:
  QWebSocketServer server_{QStringLiteral("loopback"), QWebSocketServer::NonSecureMode};
  QList<Session> sessions_;
  QList<QByteArray> received_;
  int connections_ = 0;
  int scriptedAt_ = 0;
  int closed_ = 0;
};

// The handshake reply the runtime gives: accepted or rejected.
QByteArray authenticated(bool success);

} // namespace corvane::test
