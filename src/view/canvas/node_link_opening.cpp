/*
 * Hands a node's link to the platform launcher once its form and scheme have been checked, turning
 * each way of failing, exceptions included, into a message for the user.
 */
#include "view/canvas/node_link_opening.h"

#include "app/log/log.h"
#include "app/log/stack_trace.h"
#include "model/node_links.h"
#include "platform/url_launcher.h"

#include <QUrl>

namespace corvane {

std::optional<QString> openNodeLink(const QString& link, UrlLauncher& launcher) {
  // Strict parsing makes a malformed address invalid instead of repairing it.
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || !isAllowedLinkScheme(url))
    return QStringLiteral("That isn't a kind of link this app will open.");
  try {
    // Either call returning false gives the same message; canLaunch is asked first.
    if (!launcher.canLaunch(url) || !launcher.launch(url))
      return QStringLiteral("Nothing on this device can open that link.");
  } catch (...) {
    Log::error(QStringLiteral("[canvas] opening a node link failed"), {}, std::current_exception(),
               captureStackTrace());
    return QStringLiteral("Couldn't open that link.");
  }
  return std::nullopt;
}

} // namespace corvane
