#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace corvane {

// Where a list of past events reads "now" and the zone of its dates; tests fix both.
struct RelativeTimeClock {
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  QTimeZone zone = QTimeZone::systemTimeZone();
};

// How long ago `time` was at `now`: "just now" under a minute (a time ahead of the clock too),
// then whole minutes, hours or days with "m ago", "h ago" or "d ago", and from 7 days on the
// date in `zone` as "YYYY-MM-DD".
QString formatRelativeTime(const QDateTime& time, const QDateTime& now, const QTimeZone& zone);

} // namespace corvane
