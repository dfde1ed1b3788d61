/*
 * Splits a typed base URL into host and port, and reads or changes the port of a complete URL.
 * Text without a scheme is cut at the first slash and its front part parsed as host and port,
 * while text with a scheme goes through QUrl. The result is a host, the raw text, or nothing at
 * all for invalid input.
 */
#include "settings/ai/base_url_parts.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace corvane {

namespace {

// The accepted paths all give the same parts, so the result does not tell "/v1" from no path.
bool isApiPath(const QString& path) {
  const QString trimmed = path.trimmed();
  return trimmed.isEmpty() || trimmed == QLatin1String("/") || trimmed == QLatin1String("/v1") || trimmed == QLatin1String("/v1/");
}

BaseUrlParts rawText(const QString& text) { return BaseUrlParts{QString(), std::nullopt, text}; }

bool hasScheme(const QString& text) {
  // The "://" is required, so "localhost:8080" is not taken for a scheme named "localhost".
  static const QRegularExpression scheme(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.\\-]*)://"));
  return scheme.match(text).hasMatch();
}

} // namespace

BaseUrlParts parseHostPort(const QString& text) {
  if (text.isEmpty()) return {};
  QString host;
  QString portText;
  // "[::1]:8080" gives host "::1" and port text "8080"; "[::1]x" is refused.
  if (text.startsWith(u'[')) {
    const qsizetype close = text.indexOf(u']');
    if (close < 0) return {};
    host = text.mid(1, close - 1);
    const QString rest = text.mid(close + 1);
    if (!rest.isEmpty() && !rest.startsWith(u':')) return {};
    portText = rest.mid(1);
  } else if (text.count(u':') < 2) {
    const qsizetype colon = text.indexOf(u':');
    host = colon < 0 ? text : text.left(colon);
    portText = colon < 0 ? QString() : text.mid(colon + 1);
  } else {
    host = text;  // an IPv6 address without brackets: no port
  }
  static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9._\\-:]+$"));
  if (host.isEmpty() || !allowed.match(host).hasMatch()) return {};
  // A host with a colon must be a real IPv6 address, so "1:2:3" is refused.
  if (host.contains(u':')) {
    QHostAddress address;
    if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv6Protocol) return {};
  }
  // A trailing colon, as in "box:", counts as no port.
  if (portText.isEmpty()) return BaseUrlParts{host, std::nullopt, std::nullopt};
  bool ok = false;
  const int port = portText.toInt(&ok);
  // A bad port such as 0 or 70000 rejects the whole text; it is not just left out.
  if (!ok || port < 1 || port > 65535) return {};
  return BaseUrlParts{host, port, std::nullopt};
}

BaseUrlParts parseBaseUrl(const QString& input) {
  const QString text = input.trimmed();
  if (text.isEmpty()) return {};
  if (!hasScheme(text)) {
    const qsizetype slash = text.indexOf(u'/');
    const QString authority = slash < 0 ? text : text.left(slash);
    const QString path = slash < 0 ? QString() : text.mid(slash);
    // "box:8080/v1" gives host "box" and port 8080, while "box:8080/api" comes back whole as raw
    // text.
    return isApiPath(path) ? parseHostPort(authority) : rawText(text);
  }
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return {};
  if (url.scheme().toLower() == QLatin1String("http") && isApiPath(url.path())) {
    // QUrl reports -1 when the URL names no port; the scheme's usual port is not filled in.
    const int port = url.port();
    return BaseUrlParts{url.host(), port < 0 ? std::nullopt : std::optional<int>(port), std::nullopt};
  }
  return rawText(text);
}

std::optional<int> explicitPort(const QString& url) {
  const QUrl parsed(url.trimmed());
  if (parsed.isValid() && parsed.port() >= 0) return parsed.port();
  return std::nullopt;
}

QString withPort(const QString& url, int port) {
  QUrl parsed(url.trimmed());
  // Qt takes -1 as "no port", which removes the one in the URL.
  parsed.setPort(port);
  return parsed.toString();
}

} // namespace corvane
