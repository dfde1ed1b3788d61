#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// What the colour picker was closed with.
enum class ColorPickerDialogAction { apply, reset, cancel };

// "ColorPickerDialogAction." and the value's name.
QString colorPickerDialogActionText(ColorPickerDialogAction action);

// The picker's answer: the colour text only for `apply`.
struct ColorPickerResult {
  ColorPickerDialogAction action = ColorPickerDialogAction::cancel;
  std::optional<QString> color;

  static ColorPickerResult applied(QString color) { return {ColorPickerDialogAction::apply, std::move(color)}; }
  static ColorPickerResult reset() { return {ColorPickerDialogAction::reset, std::nullopt}; }
  static ColorPickerResult cancelled() { return {ColorPickerDialogAction::cancel, std::nullopt}; }

  bool operator==(const ColorPickerResult&) const = default;
};

// "#RRGGBB" in upper case: the editor never writes an alpha channel.
QString colorText(const QColor& color);

// The colour the picker starts on: the current text's colour, or a blue when it
// has none.
QColor pickerStartColor(const std::optional<QString>& current);

// The swatches the picker offers, in order: a palette of primary colours.
QStringList pickerPalette();

} // namespace corvane
