#pragma once

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <optional>

namespace corvane {

inline constexpr int kKeptLogFiles = 20;

// "app-2026-12-27T06-30-16.log" for that local start time: names sort in time order.
QString logFileName(const QDateTime& startTime);

// Opens this run's log file in the folder "logs" of `applicationSupportFolder`, keeping only the
// newest earlier files, and writes the header. On any failure one line goes to `errorStream`,
// the logger stays without a file and nothing is returned.
std::optional<QString> openLogFile(const QString& applicationSupportFolder, const QDateTime& startTime,
                                   std::FILE* errorStream = stderr);

} // namespace corvane
