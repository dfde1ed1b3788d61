#include "runtimes/lm_studio_socket.h"

#include "ai/providers/reach/endpoint_reach.h"
#include "ai/providers/request_paths.h"
#include "app/log/log.h"

#include <QPointer>
#include <QTimer>
#include <QWebSocket>

namespace corvane::runtimes {

namespace {

using nlohmann::json;

constexpr int kCallId = 1;
constexpr int kChannelId = 1;

std::string utf8(const QString& text) { return text.toStdString(); }

QByteArray compact(const json& message) { return QByteArray::fromStdString(message.dump()); }

bool hasId(const json& object, const char* name, int id) {
  const auto it = object.find(name);
  return it != object.end() && it->is_number_integer() && it->get<int>() == id;
}

QString textAt(const json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Resumes from the event loop once the socket is connected (true) or has stopped trying (false).
// Trivially destructible: g++ 12 may destroy a co_await operand twice.
struct Opening {
  QWebSocket* socket;
  bool await_ready() const { return socket->state() == QAbstractSocket::ConnectedState; }
  bool await_suspend(std::coroutine_handle<> handle) const {
    if (socket->state() == QAbstractSocket::UnconnectedState) return false;
    auto connections = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
    auto resume = [socket = socket, handle, connections] {
      QObject::disconnect(connections->first);
      QObject::disconnect(connections->second);
      QMetaObject::invokeMethod(socket, [handle] { handle.resume(); }, Qt::QueuedConnection);
    };
    connections->first = QObject::connect(socket, &QWebSocket::connected, resume);
    connections->second = QObject::connect(socket, &QWebSocket::stateChanged, [resume](QAbstractSocket::SocketState state) {
      if (state == QAbstractSocket::UnconnectedState) resume();
    });
    return true;
  }
  bool await_resume() const { return socket->state() == QAbstractSocket::ConnectedState; }
};

// Why a session ended without an answer, for its log line.
enum class GaveUp { none, timeout, canceled, notConnected, closed, failed };

QString gaveUpName(GaveUp why) {
  switch (why) {
    case GaveUp::none: return QStringLiteral("none");
    case GaveUp::timeout: return QStringLiteral("timeout");
    case GaveUp::canceled: return QStringLiteral("canceled");
    case GaveUp::notConnected: return QStringLiteral("notConnected");
    case GaveUp::closed: return QStringLiteral("closed");
    case GaveUp::failed: return QStringLiteral("failed");
  }
  return {};
}

void logGaveUp(const QUrl& url, std::chrono::milliseconds budget, GaveUp why) {
  Log::debug(QStringLiteral("[lms-ws] exchange gave up"),
             {UrlLogField(QStringLiteral("at"), url.toString()), CountLogField(QStringLiteral("budget"), budget.count()),
              EnumLogField(QStringLiteral("err"), gaveUpName(why))});
}

void logRefused(const char* line, const QString& endpoint) { Log::warn(QString::fromLatin1(line), {UrlLogField(QStringLiteral("at"), endpoint)}); }

QCoro::Task<bool> unloadExchange(QWebSocket& socket, SocketInbox& inbox, QString model) {
  socket.sendTextMessage(QString::fromUtf8(unloadCallMessage(model)));
  SocketInbox::Predicate isReply = [](const json& object) { return hasId(object, "callId", kCallId); };
  const json reply = co_await inbox.waitFor(std::move(isReply));
  co_return textAt(reply, "type") == QStringLiteral("rpcResult");
}

QCoro::Task<bool> loadExchange(QWebSocket& socket, SocketInbox& inbox, QString model, int contextLength) {
  socket.sendTextMessage(QString::fromUtf8(loadChannelMessage(model, contextLength)));
  for (;;) {
    SocketInbox::Predicate onChannel = [](const json& object) { return hasId(object, "channelId", kChannelId); };
    const json reply = co_await inbox.waitFor(std::move(onChannel));
    const QString type = textAt(reply, "type");
    if (type == QStringLiteral("channelError") || type == QStringLiteral("channelClose")) co_return false;
    const auto message = reply.find("message");
    if (message == reply.end() || !message->is_object()) continue;  // progress
    const QString kind = textAt(*message, "type");
    if (kind == QStringLiteral("success")) co_return true;
    if (kind == QStringLiteral("error")) co_return false;
  }
}

} // namespace

std::optional<QUrl> lmStudioSocketUrl(const QString& endpoint) {
  const QUrl root(normalizeBaseUrl(endpoint));
  const QString scheme = root.scheme().toLower();
  if (root.host().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) return std::nullopt;
  QUrl url;
  url.setScheme(scheme == QStringLiteral("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
  url.setHost(root.host());
  url.setPort(root.port());
  url.setPath(QStringLiteral("/llm"));
  return url;
}

LmStudioPasskeySource LmStudioSocket::defaultPasskey() {
  return []() -> QCoro::Task<QString> { co_return QString::fromUtf16(kDefaultLmStudioPasskey); };
}

QByteArray authenticateMessage(const QString& passkey) {
  return compact({{"type", "authenticate"}, {"authVersion", 1}, {"clientIdentifier", "corvane"}, {"clientPasskey", utf8(passkey)}});
}

QByteArray unloadCallMessage(const QString& model) {
  return compact({{"type", "rpcCall"}, {"endpoint", "unloadModel"}, {"callId", kCallId}, {"parameter", {{"identifier", utf8(model)}}}});
}

QByteArray loadChannelMessage(const QString& model, int contextLength) {
  const json field = {{"key", "llm.load.contextLength"}, {"value", contextLength}};
  const json layer = {{"layerName", "apiOverride"}, {"config", {{"fields", json::array({field})}}}};
  return compact({{"type", "channelCreate"},
                  {"endpoint", "loadModel"},
                  {"channelId", kChannelId},
                  {"creationParameter", {{"modelKey", utf8(model)}, {"loadConfigStack", {{"layers", json::array({layer})}}}}}});
}

QCoro::Task<std::optional<bool>> LmStudioSocket::withSession(QString endpoint, std::chrono::milliseconds budget, Exchange exchange,
                                                             std::shared_ptr<CancelToken> cancel) const {
  if (!isSafeTransport(endpoint)) {
    logRefused("[lms-ws] refused: cleartext to a public host", endpoint);
    co_return std::nullopt;
  }
  const auto url = lmStudioSocketUrl(endpoint);
  if (!url) {
    logRefused("[lms-ws] the endpoint names no host to connect to", endpoint);
    co_return std::nullopt;
  }
  if (cancel && cancel->isCancelled()) co_return std::nullopt;

  QWebSocket socket;
  if (tls_) socket.setSslConfiguration(*tls_);
  SocketInbox inbox;
  GaveUp why = GaveUp::none;
  // The budget and the caller's handle end the session by dropping the connection: every wait
  // then fails as closed.
  auto stop = [&socket, &why](GaveUp reason) {
    if (why == GaveUp::none) why = reason;
    socket.abort();
  };
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &socket, [&stop] { stop(GaveUp::timeout); });
  QMetaObject::Connection relay;
  if (cancel) relay = QObject::connect(cancel.get(), &CancelToken::cancelled, &socket, [&stop] { stop(GaveUp::canceled); });
  const QMetaObject::Connection subscriptions[] = {
      QObject::connect(&socket, &QWebSocket::textMessageReceived, &inbox, [&inbox](const QString& text) { inbox.receive(text.toUtf8()); }),
      QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &inbox, [&inbox](const QByteArray& bytes) { inbox.receive(bytes); }),
      QObject::connect(&socket, &QWebSocket::stateChanged, &inbox,
                       [&inbox](QAbstractSocket::SocketState state) {
                         if (state == QAbstractSocket::UnconnectedState) inbox.close();
                       }),
  };
  timer.start(budget);

  std::optional<bool> answer;
  bool opened = false;
  try {
    const QString passkey = co_await passkey_();
    socket.open(*url);
    opened = co_await Opening{&socket};
    if (!opened) {
      if (why == GaveUp::none) why = GaveUp::notConnected;
    } else {
      socket.sendTextMessage(QString::fromUtf8(authenticateMessage(passkey)));
      SocketInbox::Predicate answersHandshake = [](const json& object) { return !object.contains("callId") && !object.contains("channelId"); };
      const json reply = co_await inbox.waitFor(std::move(answersHandshake));
      const auto success = reply.find("success");
      if (success == reply.end() || !success->is_boolean() || !success->get<bool>()) {
        Log::debug(QStringLiteral("[lms-ws] handshake rejected"), {UrlLogField(QStringLiteral("at"), url->toString())});
      } else {
        answer = co_await exchange(socket, inbox);
      }
    }
  } catch (const SocketClosed&) {
    if (why == GaveUp::none) why = GaveUp::closed;
  } catch (...) {
    if (why == GaveUp::none) why = GaveUp::failed;
  }
  for (const auto& subscription : subscriptions) QObject::disconnect(subscription);
  QObject::disconnect(relay);
  timer.stop();
  if (why != GaveUp::none) logGaveUp(*url, budget, why);
  if (socket.state() == QAbstractSocket::UnconnectedState) {
    if (opened) Log::debug(QStringLiteral("[lms-ws] close on an already-closed socket"), {EnumLogField(QStringLiteral("err"), gaveUpName(why))});
  } else {
    socket.close();
  }
  co_return answer;
}

QCoro::Task<bool> LmStudioSocket::unloadOverSocket(QString endpoint, QString model, std::chrono::milliseconds budget,
                                                   std::shared_ptr<CancelToken> cancel) const {
  if (model.trimmed().isEmpty()) co_return false;
  // Named: g++ 12 may destroy a lambda made inside a co_await twice.
  Exchange exchange = [model](QWebSocket& socket, SocketInbox& inbox) { return unloadExchange(socket, inbox, model); };
  const auto answer = co_await withSession(endpoint, budget, std::move(exchange), cancel);
  co_return answer.value_or(false);
}

QCoro::Task<SocketLoad> LmStudioSocket::loadOverSocket(QString endpoint, QString model, int contextLength, std::chrono::milliseconds budget,
                                                       std::shared_ptr<CancelToken> cancel) const {
  if (model.trimmed().isEmpty() || contextLength < 1) co_return SocketLoad::unanswered;
  Exchange exchange = [model, contextLength](QWebSocket& socket, SocketInbox& inbox) {
    return loadExchange(socket, inbox, model, contextLength);
  };
  const auto answer = co_await withSession(endpoint, budget, std::move(exchange), cancel);
  if (!answer) co_return SocketLoad::unanswered;
  co_return *answer ? SocketLoad::loaded : SocketLoad::refused;
}

} // namespace corvane::runtimes
