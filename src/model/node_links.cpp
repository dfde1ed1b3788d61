/*
 * Checks link texts and splits off the id of links that point inside the map.
 */
#include "model/node_links.h"

namespace corvane {

namespace {

const QLatin1StringView nodeLinkPrefix{"node:"};

} // namespace

bool isAllowedLinkScheme(const QUrl& link) {
  const QString scheme = link.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

std::optional<QString> normaliseLink(const std::optional<QString>& link) {
  if (!link) return std::nullopt;
  const QString trimmed = link->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  // Strict mode makes malformed text invalid, where the default mode of QUrl would try to repair
  // it.
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  if (url.scheme().toLower() == QLatin1String("node") || isAllowedLinkScheme(url)) return trimmed;
  return std::nullopt;
}

std::optional<QString> parseNodeLink(const QString& value) {
  if (!value.startsWith(nodeLinkPrefix)) return std::nullopt;
  // For "node: a1 " this leaves "a1"; a bare "node:" leaves nothing and gives no id.
  const QString id = value.mid(nodeLinkPrefix.size()).trimmed();
  if (id.isEmpty()) return std::nullopt;
  return id;
}

} // namespace corvane
