/*
 * Derives endpoint paths and URLs from a base URL the user may have typed with or without a
 * trailing slash or "/v1".
 */
#include "ai/providers/request_paths.h"

#include <QUrl>

namespace corvane {

QString apiRoot(const QString& baseUrl) {
  QString root = baseUrl.trimmed();
  while (root.endsWith(u'/')) root.chop(1);
  return root;
}

QString normalizeBaseUrl(const QString& baseUrl) {
  QString root = apiRoot(baseUrl);
  // "host/v1/" first loses its slash in apiRoot and then its last three characters here, giving
  // "host".
  if (root.endsWith(QLatin1String("/v1"), Qt::CaseInsensitive)) root.chop(3);
  return root;
}

bool baseUrlNamesV1(const QString& baseUrl) {
  const QString root = apiRoot(baseUrl);
  const QUrl url(root);
  // Looking at the path alone keeps a host name from matching; text that is no valid URL is
  // searched whole.
  const QString path = (url.isValid() ? url.path() : root).toLower();
  return path.endsWith(QLatin1String("/v1")) || path.contains(QLatin1String("/v1/"));
}

QString chatCompletionsPath(const QString& baseUrl) {
  return baseUrlNamesV1(baseUrl) ? QStringLiteral("/chat/completions") : QStringLiteral("/v1/chat/completions");
}

QString anthropicMessagesUrl(const QString& baseUrl) { return apiRoot(baseUrl) + QStringLiteral("/messages"); }

QString ollamaChatUrl(const QString& baseUrl) { return normalizeBaseUrl(baseUrl) + QStringLiteral("/api/chat"); }

} // namespace corvane
