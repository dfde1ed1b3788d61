/*
 * Picks a light red when the window colour's lightness is below 128, else a dark red.
 */
#include "app/frame/error_color.h"

namespace corvane {

QColor errorColor(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < 128 ? QColor(0xF2, 0xB8, 0xB5) : QColor(0xB3, 0x26, 0x1E);
}

} // namespace corvane
