/*
 * Tests a link by strict parsing, then by scheme; a malformed address fails, as does one without a
 * scheme.
 */
#include "view/link_scheme.h"

#include <QUrl>

namespace corvane {

bool isAllowedLinkScheme(const QString& link) {
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

} // namespace corvane
