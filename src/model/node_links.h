#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace corvane {

// Only web and mail links open outside the application; "node:" links point inside the map.
bool isAllowedLinkScheme(const QUrl& link);

// The trimmed link when it parses as a URI with the "node" scheme or an allowed one; otherwise
// none (blank text, no scheme, another scheme).
std::optional<QString> normaliseLink(const std::optional<QString>& link);

// The id a "node:" link points at (the rest after the lower-case prefix, trimmed), or none.
std::optional<QString> parseNodeLink(const QString& value);

} // namespace corvane
