#pragma once

#include <QString>

#include <optional>

namespace corvane {

// A base URL split for the host and port fields. `host` is empty when there is no valid host;
// `raw` holds the whole text when the address has a form those two fields cannot show (another
// scheme than plain http, or another path than the API version).
struct BaseUrlParts {
  QString host;
  std::optional<int> port;
  std::optional<QString> raw;
  bool operator==(const BaseUrlParts&) const = default;
};

BaseUrlParts parseBaseUrl(const QString& text);
// "host", "host:port", "[v6]:port" or a bare IPv6 address; anything else gives an empty host.
BaseUrlParts parseHostPort(const QString& text);

// The explicit port of a URL, if it names one.
std::optional<int> explicitPort(const QString& url);
// `url` with its port set to `port` (or written into it when it had none).
QString withPort(const QString& url, int port);

} // namespace corvane
