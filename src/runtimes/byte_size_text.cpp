/*
 * Scales a byte count by powers of 1000 and prints it with at most two decimals.
 */
#include "runtimes/byte_size_text.h"

#include <array>

namespace corvane::runtimes {

std::optional<QString> formatByteSize(std::optional<qint64> bytes) {
  if (!bytes || *bytes < 0) return std::nullopt;
  static const std::array<QString, 5> units{QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB"),
                                            QStringLiteral("GB"), QStringLiteral("TB")};
  double value = double(*bytes);
  std::size_t unit = 0;
  // Stops at the last unit, so larger values grow there: 2,000,000,000,000,000 bytes give "2000
  // TB".
  while (value >= 1000 && unit + 1 < units.size()) {
    value /= 1000;
    ++unit;
  }
  if (unit == 0) return QString::number(*bytes) + u' ' + units[0];
  QString number = QString::number(value, 'f', 2);
  // Drops trailing zeros: 1,500,000 bytes are first "1.50", then "1.5 MB".
  if (number.endsWith(QStringLiteral(".00")))
    number.chop(3);
  else if (number.endsWith(u'0'))
    number.chop(1);
  return number + u' ' + units[unit];
}

} // namespace corvane::runtimes
