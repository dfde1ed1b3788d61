/*
 * Pairs incoming JSON objects with coroutines that wait for one their predicate accepts. An object
 * goes straight to a waiter or is stored in kept_, which a later wait searches before it suspends.
 * Waiters are resumed through the event loop, and one resumed without a reply throws SocketClosed.
 */
#include "runtimes/socket_inbox.h"

#include "app/log/log.h"

#include <QStringDecoder>

namespace corvane::runtimes {

namespace {

// The frame as a JSON object; none for malformed UTF-8, broken JSON or another value.
std::optional<nlohmann::json> objectIn(const QByteArray& frame, QString& why) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(frame);
  if (utf8.hasError()) {
    why = QStringLiteral("malformed UTF-8");
    return std::nullopt;
  }
  nlohmann::json value = nlohmann::json::parse(text.toStdString(), nullptr, false);
  if (value.is_discarded()) why = QStringLiteral("not JSON");
  else if (!value.is_object()) why = QStringLiteral("not an object");
  else return value;
  return std::nullopt;
}

} // namespace

QCoro::Task<nlohmann::json> SocketInbox::waitFor(Predicate accepts) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (!accepts(*it)) continue;
    nlohmann::json found = std::move(*it);
    kept_.erase(it);
    co_return found;
  }
  // Checked only after the kept objects, so a reply that came before the close can still be taken.
  if (closed_) throw SocketClosed();
  auto waiter = std::make_shared<Waiter>(Waiter{std::move(accepts), std::nullopt, {}});
  waiters_.push_back(waiter);
  co_await Awaiter{waiter.get()};
  if (!waiter->reply) throw SocketClosed();
  co_return std::move(*waiter->reply);
}

void SocketInbox::receive(const QByteArray& frame) {
  QString why;
  auto object = objectIn(frame, why);
  if (!object) {
    Log::debug(QStringLiteral("[lms-ws] undecodable frame"),
               {CharCountLogField(QStringLiteral("frame"), QString::fromLatin1(frame)), EnumLogField(QStringLiteral("err"), why)});
    return;
  }
  for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
    if (!(*it)->accepts(*object)) continue;
    auto waiter = *it;
    // Out of the list before it is resumed, so a second matching frame in between cannot overwrite
    // its reply.
    waiters_.erase(it);
    waiter->reply = std::move(*object);
    settle(waiter);
    return;
  }
  kept_.push_back(std::move(*object));
}

void SocketInbox::close() {
  if (std::exchange(closed_, true)) return;
  for (const auto& waiter : std::exchange(waiters_, {})) settle(waiter);
}

void SocketInbox::settle(const std::shared_ptr<Waiter>& waiter) {
  QMetaObject::invokeMethod(
      this,
      [waiter] {
        // Clearing the handle before resuming means a waiter settled twice would still run on only
        // once.
        if (auto handle = std::exchange(waiter->resume, nullptr)) handle.resume();
      },
      Qt::QueuedConnection);
}

} // namespace corvane::runtimes
