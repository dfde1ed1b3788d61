/*
 * The server on "/llm" hands each new connection a script, and each message then takes the next
 * list of frames from it.
 */
#include "support/scripted_llm_socket.h"

#include <QWebSocket>

namespace corvane::test {

ScriptedLlmSocket::ScriptedLlmSocket(LoopbackHttpServer& http) {
  http.handOver("/llm", &server_);
  connect(&server_, &QWebSocketServer::newConnection, this, [this] {
    while (QWebSocket* socket = server_.nextPendingConnection()) {
      // Two sessions scripted after two connections give connections 2, 3 and 4 the sessions 0, 1
      // and 1. The script is copied, so scripting again leaves open connections as they were.
      const Session replies = sessions_.isEmpty() ? Session() : sessions_.value(std::min<qsizetype>(connections_ - scriptedAt_, sessions_.size() - 1));
      ++connections_;
      auto answered = std::make_shared<qsizetype>(0);
      connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        ++closed_;
        socket->deleteLater();
      });
      connect(socket, &QWebSocket::textMessageReceived, this, [this, socket, answered, replies](const QString& message) {
        received_ << message.toUtf8();
        emit messageReceived(received_.last());
        // Past the end of the script, value() gives an empty list, so nothing is sent.
        const QList<ScriptedFrame> frames = replies.value((*answered)++);
        for (const ScriptedFrame& frame : frames) {
          switch (frame.kind) {
            case ScriptedFrame::Kind::text: socket->sendTextMessage(QString::fromUtf8(frame.data)); break;
            case ScriptedFrame::Kind::binary: socket->sendBinaryMessage(frame.data); break;
            // Frames listed after a close are dropped.
            case ScriptedFrame::Kind::close: socket->close(); return;
          }
        }
        socket->flush();
      });
    }
  });
}

QByteArray authenticated(bool success) {
  return success ? R"({"type":"authenticationResult","success":true})" : R"({"type":"authenticationResult","success":false})";
}

} // namespace corvane::test
