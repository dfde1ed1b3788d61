/*
 * Turns the transport check into an exception, so callers can refuse an address before sending
 * anything to it.
 */
#include "ai/providers/cleartext_guard.h"

#include "ai/providers/endpoint_text.h"
#include "ai/providers/reach/endpoint_reach.h"

namespace corvane {

// The message is made from `url` before the field takes the string over, and only the message has
// the user info removed.
CleartextRefused::CleartextRefused(QString url)
    : AppError(ErrorKind::Other, QStringLiteral("Refusing to send data over unencrypted HTTP to a public host (") + withoutUserInfo(url) +
                                     QStringLiteral("). Use https:// for public servers, or a local-network address for Ollama.")),
      url_(std::move(url)) {}

void requireSafeTransport(const QString& url) {
  if (!isSafeTransport(url)) throw CleartextRefused(url);
}

} // namespace corvane
