#pragma once

#include <QFont>
#include <QString>

namespace corvane {

// `path` with a leading home folder (longer than 7 characters) written "~" and, beyond `limit`
// characters, middle segments replaced by "…" (first segment, "…", as many last segments as
// fit), cut in the middle as a last resort. Never fails.
QString shortenPath(const QString& path, const QString& homeFolder, int limit);

// The longest shortened form of `path` that fits `width` pixels on one line in `font`
// (scaled by `scale`), never shorter than 8 characters.
QString fitPathToWidth(const QString& path, const QString& homeFolder, const QFont& font, qreal scale, qreal width);

} // namespace corvane
