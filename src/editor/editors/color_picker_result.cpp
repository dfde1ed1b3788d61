/*
 * Turns the picker's choices and colours into text and back, and supplies its start colour and
 * swatches.
 */
#include "editor/editors/color_picker_result.h"

#include "view/paint/hex_color.h"

#include <cmath>

namespace corvane {

QString colorPickerDialogActionText(ColorPickerDialogAction action) {
  // cancel leaves the switch and shares the final return, so a value outside the enum also reads
  // as cancel.
  switch (action) {
    case ColorPickerDialogAction::apply:
      return QStringLiteral("ColorPickerDialogAction.apply");
    case ColorPickerDialogAction::reset:
      return QStringLiteral("ColorPickerDialogAction.reset");
    case ColorPickerDialogAction::cancel:
      break;
  }
  return QStringLiteral("ColorPickerDialogAction.cancel");
}

QString colorText(const QColor& color) {
  const auto channel = [](double value) {
    // Scales a channel from 0–1 to 0–255, rounding so that a value just under 33 does not drop to
    // 32, and pads to two hex digits: 33 gives "21", 5 gives "05".
    return QStringLiteral("%1").arg(int(std::lround(value * 255)), 2, 16, QLatin1Char('0'));
  };
  // The hex digits come out in lower case, so the whole text is raised at the end.
  return (QStringLiteral("#") + channel(color.redF()) + channel(color.greenF()) + channel(color.blueF())).toUpper();
}

QColor pickerStartColor(const std::optional<QString>& current) {
  // The fallback equals the palette's #2196F3 swatch.
  return parseHexColor(current).value_or(QColor(0x21, 0x96, 0xF3));
}

QStringList pickerPalette() {
  return {QStringLiteral("#F44336"), QStringLiteral("#E91E63"), QStringLiteral("#9C27B0"), QStringLiteral("#673AB7"),
          QStringLiteral("#3F51B5"), QStringLiteral("#2196F3"), QStringLiteral("#03A9F4"), QStringLiteral("#00BCD4"),
          QStringLiteral("#009688"), QStringLiteral("#4CAF50"), QStringLiteral("#8BC34A"), QStringLiteral("#CDDC39"),
          QStringLiteral("#FFEB3B"), QStringLiteral("#FFC107"), QStringLiteral("#FF9800"), QStringLiteral("#FF5722"),
          QStringLiteral("#795548"), QStringLiteral("#9E9E9E"), QStringLiteral("#607D8B"), QStringLiteral("#000000")};
}

} // namespace corvane
