#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace corvane::runtimes {

// Download sizes as the runtimes and model pages state them, in powers of 1000: "999 B", "1 KB",
// "1.5 MB", "4.68 GB", "2 TB". None for an unknown or negative size. (The data folder's move
// counts in powers of 1024 with its own formatter.)
std::optional<QString> formatByteSize(std::optional<qint64> bytes);

} // namespace corvane::runtimes
