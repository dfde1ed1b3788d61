/*
 * Checks a link's scheme before handing it to the desktop; launch repeats the check itself, so
 * callers need not ask canLaunch first.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace corvane {

bool isLaunchableScheme(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  // A mailto link has no host, so its path must be filled: "mailto:" alone is refused.
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool UrlLauncher::canLaunch(const QUrl& url) const { return isLaunchableScheme(url); }

bool DesktopUrlLauncher::launch(const QUrl& url) {
  if (!canLaunch(url)) return false;
  return QDesktopServices::openUrl(url);
}

} // namespace corvane
