#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::store {

// Statements take at most this many ids, well below the engine's limit on bound values, so a
// map of any size can be written, stamped, removed and restored.
inline constexpr qsizetype kIdChunk = 400;

// `ids` in consecutive slices of at most kIdChunk; none for an empty list.
QList<QStringList> idChunks(const QStringList& ids);

// "?, ?, ?": one placeholder per id.
QString placeholders(qsizetype count);

} // namespace corvane::store
