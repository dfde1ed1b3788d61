#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// ISO-8601 in the extended form with milliseconds ("2024-05-01T14:03:07.250"), followed by "Z"
// only for a UTC time. QDateTime holds no microseconds, so the longer form never arises.
QString isoDateTimeText(const QDateTime& time);

// The date-time of such a text (with or without milliseconds or a zone), or none when the text
// does not parse.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

} // namespace corvane
