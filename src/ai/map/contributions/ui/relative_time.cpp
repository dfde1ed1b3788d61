/*
 * Words the age of an event by testing its seconds against growing limits; the first one it stays
 * under picks the unit.
 */
#include "ai/map/contributions/ui/relative_time.h"

namespace corvane {

QString formatRelativeTime(const QDateTime& time, const QDateTime& now, const QTimeZone& zone) {
  constexpr qint64 minute = 60;
  constexpr qint64 hour = 60 * minute;
  constexpr qint64 day = 24 * hour;
  const qint64 seconds = time.secsTo(now);
  if (seconds < minute) return QStringLiteral("just now");
  // Integer division rounds down: 119 seconds gives "1m ago" and 3599 gives "59m ago".
  if (seconds < hour) return QStringLiteral("%1m ago").arg(seconds / minute);
  if (seconds < day) return QStringLiteral("%1h ago").arg(seconds / hour);
  if (seconds < 7 * day) return QStringLiteral("%1d ago").arg(seconds / day);
  return time.toTimeZone(zone).date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace corvane
