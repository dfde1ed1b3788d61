/*
 * Formats durations, dates and clock times for display and parses ISO date-times, each function
 * independent of the others.
 */
#include "app/log/time_text.h"

namespace corvane {

QString formatDurationHms(std::chrono::milliseconds duration) {
  // Part seconds are dropped, so 7999 ms gives "0:00:07".
  const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Reads the order off the letters in the locale's short pattern: "dd.MM.yy" has d before M and
// gives "d MMM yyyy", while "M/d/yy" matches neither test and ends up month first.
QString abbreviatedDate(const QDate& date, const QLocale& locale) {
  const QString pattern = locale.dateFormat(QLocale::ShortFormat);
  const qsizetype day = pattern.indexOf(QLatin1Char('d'));
  const qsizetype month = pattern.indexOf(QLatin1Char('M'));
  const qsizetype year = pattern.indexOf(QLatin1Char('y'));
  if (year >= 0 && year < month) return locale.toString(date, QStringLiteral("yyyy MMM d"));
  if (day >= 0 && day < month) return locale.toString(date, QStringLiteral("d MMM yyyy"));
  return locale.toString(date, QStringLiteral("MMM d, yyyy"));
}

QString formatClockTime(const QDateTime& instant) { return instant.toString(QStringLiteral("HH:mm")); }

std::optional<QDateTime> tryParseDateTime(const QString& text) {
  // Text without a zone or offset is taken as local time.
  QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
  if (!parsed.isValid()) parsed = QDateTime::fromString(text.trimmed(), Qt::ISODate);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

} // namespace corvane
