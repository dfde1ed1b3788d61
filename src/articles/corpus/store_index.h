#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace corvane {

// Bytes of a cached file as stored, and when it was last read or written (ms since the epoch).
struct StoreIndexEntry {
  qint64 size = 0;
  qint64 used = 0;
  bool operator==(const StoreIndexEntry&) const = default;
};

using StoreIndex = std::map<QString, StoreIndexEntry>;

// The ".store-index" file: one JSON object from relative name to {"size", "used"}. None when the
// text is no such object or any member is not exactly two integers, or names a path outside the
// cache.
std::optional<StoreIndex> parseStoreIndex(const QByteArray& bytes);
QByteArray serialiseStoreIndex(const StoreIndex& index);

// A relative name the store may keep: "/"-separated, no empty, "." or ".." segment, no
// backslash, and not one of its own two files.
bool isStorableName(const QString& name);

} // namespace corvane
