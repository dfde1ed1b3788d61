/*
 * Turns date-times into ISO 8601 text and back; a text without a zone or offset is read back as
 * local time.
 */
#include "storage/schema/date_time_text.h"

namespace corvane {

QString isoDateTimeText(const QDateTime& time) {
  QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (time.timeSpec() == Qt::UTC) text += QLatin1Char('Z');
  return text;
}

std::optional<QDateTime> parseIsoDateTime(const QString& text) {
  QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
  if (!time.isValid()) return std::nullopt;
  return time;
}

} // namespace corvane
