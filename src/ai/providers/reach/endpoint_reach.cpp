/*
 * Sorts a base URL into loopback, private network or public internet from its text alone, without
 * a name lookup. A host is extracted first, then tested from the narrowest reach to the widest,
 * and a dotted name that fits no local pattern counts as public. isSafeTransport falls back on
 * this classification when the scheme does not settle the matter.
 */
#include "ai/providers/reach/endpoint_reach.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace corvane {

QString enumName(EndpointReach reach) {
  switch (reach) {
    case EndpointReach::loopback: return QStringLiteral("loopback");
    case EndpointReach::privateNetwork: return QStringLiteral("privateNetwork");
    case EndpointReach::publicInternet: return QStringLiteral("publicInternet");
  }
  return {};
}

namespace {

QString hostOf(const QString& trimmed) {
  const QUrl url(trimmed, QUrl::StrictMode);
  QString host = url.isValid() ? url.host() : QString();
  // Users may type an address without a scheme. "localhost:11434" parses as a URL whose scheme is
  // "localhost" and whose host is empty, so the host is cut from the text instead: up to the first
  // slash, then up to the first colon, leaving "localhost".
  if (host.isEmpty()) {
    static const QRegularExpression kLeadingScheme(QStringLiteral("^[a-z]+://"));
    QString rest = trimmed;
    rest.remove(kLeadingScheme);
    host = rest.section(u'/', 0, 0).section(u':', 0, 0);
  }
  return host.toLower().remove(u'[').remove(u']');
}

bool readsAsInteger(const QString& part, int* value) {
  bool ok = false;
  *value = part.toInt(&ok);
  return ok;
}

} // namespace

EndpointReach classifyEndpoint(const QString& url) {
  const QString trimmed = url.trimmed();
  if (trimmed.isEmpty()) return EndpointReach::loopback;
  const QString host = hostOf(trimmed);
  if (host.isEmpty() || host == QLatin1String("localhost")) return EndpointReach::loopback;

  QHostAddress address;
  // setAddress accepts only IP literals and fails for names, so a host name goes on to the tests
  // below.
  if (address.setAddress(host) && address.isLoopback()) return EndpointReach::loopback;

  if (host.endsWith(QLatin1String(".local"))) return EndpointReach::privateNetwork;
  // A name of one label, such as "nas", has no public domain and is taken for a machine on the
  // local network.
  if (!host.contains(u'.') && !host.contains(u':')) return EndpointReach::privateNetwork;
  // A colon marks an IPv6 literal at this point; the prefixes are those of unique local and
  // link-local addresses.
  if (host.contains(u':')) {
    const bool local = host.startsWith(QLatin1String("fc")) || host.startsWith(QLatin1String("fd")) ||
                       host.startsWith(QLatin1String("fe80"));
    return local ? EndpointReach::privateNetwork : EndpointReach::publicInternet;
  }
  const QStringList parts = host.split(u'.');
  int numbers[4];
  if (parts.size() != 4) return EndpointReach::publicInternet;
  for (int i = 0; i < 4; ++i) {
    if (!readsAsInteger(parts[i], &numbers[i])) return EndpointReach::publicInternet;
  }
  const int a = numbers[0], b = numbers[1];
  const bool privateRange = a == 10 || (a == 192 && b == 168) || (a == 172 && b >= 16 && b <= 31) || (a == 169 && b == 254);
  return privateRange ? EndpointReach::privateNetwork : EndpointReach::publicInternet;
}

bool isSafeTransport(const QString& url) {
  const QString trimmed = url.trimmed();
  const QUrl parsed(trimmed, QUrl::StrictMode);
  const QString scheme = parsed.isValid() ? parsed.scheme().toLower() : QString();
  if (!scheme.isEmpty() && scheme != QLatin1String("http")) return true;
  return classifyEndpoint(trimmed) != EndpointReach::publicInternet;
}

} // namespace corvane
