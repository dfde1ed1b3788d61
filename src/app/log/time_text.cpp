#include "app/log/time_text.h"

namespace corvane {

QString formatDurationHms(std::chrono::milliseconds duration) {
  const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString formatClockTime(const QDateTime& instant) { return instant.toString(QStringLiteral("HH:mm")); }

std::optional<QDateTime> tryParseDateTime(const QString& text) {
  QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
  if (!parsed.isValid()) parsed = QDateTime::fromString(text.trimmed(), Qt::ISODate);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

} // namespace corvane
