#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane {

// "0:00:07", "12:03:45"; hours unpadded, negative durations as zero.
QString formatDurationHms(std::chrono::milliseconds duration);

// The time of day as "HH:mm" on a 24-hour clock.
QString formatClockTime(const QDateTime& instant);

// The locale's medium date: its own order of day, month and year, the month abbreviated
// ("Mar 5, 2025").
QString abbreviatedDate(const QDate& date, const QLocale& locale = QLocale());

// An ISO 8601 date-time, or nothing when the text is not one.
std::optional<QDateTime> tryParseDateTime(const QString& text);

} // namespace corvane
