#pragma once

#include "platform/cancel_token.h"
#include "runtimes/socket_inbox.h"

#include <QCoroTask>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace corvane::runtimes {

// The passkey the socket authenticates with; read for each session.
using LmStudioPasskeySource = std::function<QCoro::Task<QString>()>;
inline constexpr char16_t kDefaultLmStudioPasskey[] = u"tallow-brink";

// "ws" (or "wss" for https) to the runtime root's host and explicit port, path "/llm"; none for a
// root without a host or with a scheme other than http and https.
std::optional<QUrl> lmStudioSocketUrl(const QString& endpoint);

// How a load over the socket ended: the server's answer, or none in time.
enum class SocketLoad { loaded, refused, unanswered };

// LM Studio's "/llm" WebSocket: one short session per request (connect, authenticate, one
// exchange, close), all of it within one budget. Sessions share nothing, so a load and an unload
// may run side by side. The passkey reaches the socket only, never a log or an error text.
class LmStudioSocket {
 public:
  // Runs on an authenticated session; its answer is the session's.
  using Exchange = std::function<QCoro::Task<bool>(QWebSocket& socket, SocketInbox& inbox)>;

  explicit LmStudioSocket(LmStudioPasskeySource passkey = defaultPasskey(), std::optional<QSslConfiguration> tls = std::nullopt)
      : passkey_(std::move(passkey)), tls_(std::move(tls)) {}
  static LmStudioPasskeySource defaultPasskey();

  // The exchange's answer; none when the session was refused, rejected, closed, ran out of
  // budget or was canceled before the exchange answered. The socket is closed in every case.
  QCoro::Task<std::optional<bool>> withSession(QString endpoint, std::chrono::milliseconds budget, Exchange exchange,
                                               std::shared_ptr<CancelToken> cancel = nullptr) const;
  // The "unloadModel" call; false for an empty name or any failure.
  QCoro::Task<bool> unloadOverSocket(QString endpoint, QString model, std::chrono::milliseconds budget,
                                     std::shared_ptr<CancelToken> cancel = nullptr) const;
  // The "loadModel" channel with that context length; `unanswered` for an empty name or a length
  // below 1 as well.
  QCoro::Task<SocketLoad> loadOverSocket(QString endpoint, QString model, int contextLength, std::chrono::milliseconds budget,
                                         std::shared_ptr<CancelToken> cancel = nullptr) const;

 private:
  LmStudioPasskeySource passkey_;
  std::optional<QSslConfiguration> tls_;
};

// The three messages of the protocol, as sent.
QByteArray authenticateMessage(const QString& passkey);
QByteArray unloadCallMessage(const QString& model);
QByteArray loadChannelMessage(const QString& model, int contextLength);

} // namespace corvane::runtimes
