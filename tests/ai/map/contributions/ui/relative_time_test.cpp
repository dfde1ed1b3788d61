#include "ai/map/contributions/ui/relative_time.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

TEST(RelativeTimeTest, AgesAndDatesInTheGivenZone) {
  constexpr qint64 minute = 60, hour = 3600, day = 86400;
  const QDateTime now = utc("2026-03-17T23:30:00Z");
  const QTimeZone utcZone(0);
  const QTimeZone east(2 * 3600);
  const QTimeZone west(-5 * 3600);
  struct Case {
    qint64 secondsAgo;
    QTimeZone zone;
    const char* shown;
  };
  for (const Case& c : {
           Case{-5, utcZone, "just now"},
           Case{-3 * hour, utcZone, "just now"}, // a clock behind the writer's
           Case{0, utcZone, "just now"},
           Case{59, utcZone, "just now"},
           Case{60, utcZone, "1m ago"},
           Case{59 * minute, utcZone, "59m ago"},
           Case{61 * minute, utcZone, "1h ago"},
           Case{23 * hour + 59 * minute, utcZone, "23h ago"},
           Case{day, utcZone, "1d ago"},
           Case{6 * day + 23 * hour, utcZone, "6d ago"},
           // 2026-03-10 23:30 UTC: still the 10th in the west, already the 11th in the east.
           Case{7 * day, utcZone, "2026-03-10"},
           Case{7 * day, west, "2026-03-10"},
           Case{7 * day, east, "2026-03-11"},
           // 2026-03-05 00:30 UTC: the evening before in the west.
           Case{12 * day + 23 * hour, utcZone, "2026-03-05"},
           Case{12 * day + 23 * hour, west, "2026-03-04"},
           Case{400 * day, east, "2025-02-11"},
       }) {
    EXPECT_EQ(formatRelativeTime(now.addSecs(-c.secondsAgo), now, c.zone), QString::fromLatin1(c.shown))
        << c.secondsAgo << " s ago, zone offset " << c.zone.offsetFromUtc(now);
  }
}

TEST(RelativeTimeTest, TheDateIsThatOfTheZoneNotOfTheTimesOwnOffset) {
  // A stored time read in another zone (say the machine's) still shows the date of the zone given.
  const QDateTime written = QDateTime(QDate(2026, 1, 9), QTime(22, 0), QTimeZone(-8 * 3600));
  EXPECT_EQ(formatRelativeTime(written, written.addDays(30), QTimeZone(9 * 3600)), "2026-01-10");
}

} // namespace
} // namespace corvane::test
