/*
 * Strips every "#", then reads what is left as a base-16 number that serves as packed ARGB.
 */
#include "view/paint/hex_color.h"

namespace corvane {

std::optional<QColor> parseHexColor(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  QString digits = *text;
  digits.remove(QLatin1Char('#'));
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  bool ok = false;
  const quint32 value = digits.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  // Six digits carry no alpha, so "102030" becomes 0xFF102030.
  const quint32 argb = digits.size() == 6 ? (0xFF000000u | value) : value;
  return QColor::fromRgba(argb);
}

} // namespace corvane
