/*
 * Turns counts and hours into short English texts, independent of the user's locale, and rounds
 * estimates on the way. The component, minute and hour rounders lift their result to at least 1,
 * so zero or negative input also gives 1.
 */
#include "analysis/runs/formats/number_formats.h"

#include <algorithm>
#include <cmath>

namespace corvane {

QString formatNodeCount(qint64 count) {
  return count == 1 ? QStringLiteral("1 node") : QString::number(count) + QStringLiteral(" nodes");
}

double roundToStep(double value, double step) { return step * std::round(value / step); }

qint64 roundComponentCount(qint64 count) {
  // The step follows the unrounded count: 19 stays 19, while 98 and 104 both give 100.
  const double step = count < 20 ? 1 : count < 100 ? 5 : 10;
  return std::max<qint64>(1, qint64(roundToStep(double(count), step)));
}

qint64 roundMinutes(double minutes) {
  return std::max<qint64>(1, qint64(roundToStep(minutes, minutes < 10 ? 1 : 5)));
}

double roundHours(double hours) { return std::max(1.0, hours < 3 ? std::round(hours * 2) / 2 : std::round(hours)); }

QString formatHours(double hours) {
  return hours == std::floor(hours) ? QString::number(qint64(hours)) : QString::number(hours);
}

QString groupThousands(qint64 number) {
  // The magnitude as unsigned, so that the smallest number keeps its digits.
  const quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
  const QString digits = QString::number(magnitude);
  QString grouped;
  grouped.reserve(digits.size() + digits.size() / 3 + 1);
  if (number < 0) grouped += u'-';
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits is left: in "1234567" before the 2 and the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u',';
    grouped += digits[i];
  }
  return grouped;
}

QString formatFileCount(qint64 count) {
  if (count == 1) return QStringLiteral("1 file");
  if (count < 20) return QString::number(count) + QStringLiteral(" files");
  // Grows until two digits remain: 1,234 stops at step 100 and gives "~1,200 files".
  qint64 step = 1;
  while (count / step >= 100) step *= 10;
  return u'~' + groupThousands(qint64(roundToStep(double(count), double(step)))) + QStringLiteral(" files");
}

QString formatSourceFileCount(qint64 count) {
  return groupThousands(count) + (count == 1 ? QStringLiteral(" source file") : QStringLiteral(" source files"));
}

} // namespace corvane
