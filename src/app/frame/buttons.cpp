/*
 * Creates push buttons in three looks and derives matching colours and heading fonts. Colours are
 * computed at the call, so a filled button keeps them after a palette change until `makeFilled`
 * runs again.
 */
#include "app/frame/buttons.h"

#include <QApplication>

namespace corvane {

QPushButton* filledButton(const QString& text, const QString& objectName, QColor fill) {
  auto* button = new QPushButton(text);
  button->setObjectName(objectName);
  makeFilled(button, fill);
  return button;
}

void makeFilled(QPushButton* button, QColor fill) {
  const QPalette base = QApplication::palette();
  if (!fill.isValid()) fill = base.color(QPalette::Highlight);
  // Light fills get dark text, others white: #FFD54F has lightness (255 + 79) / 2 = 167 and gets
  // dark, #3060C0 has 120 and gets white.
  const QColor onFill = fill.lightness() > 150 ? QColor(0x1B, 0x1B, 0x1F) : QColor(Qt::white);
  // This replaces any style sheet the button had. `name()` yields #rrggbb, so the fill's
  // transparency is lost.
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; "
                                       "padding: 7px 16px; font-weight: 600; }"
                                       "QPushButton:hover { background: %3; }"
                                       "QPushButton:disabled { background: %4; color: %5; }")
                            .arg(fill.name(), onFill.name(), fill.lighter(110).name(),
                                 base.color(QPalette::Disabled, QPalette::Button).name(),
                                 base.color(QPalette::Disabled, QPalette::ButtonText).name()));
}

QPushButton* textButton(const QString& text, const QString& objectName) {
  auto* button = new QPushButton(text);
  button->setObjectName(objectName);
  button->setFlat(true);
  return button;
}

QPushButton* outlinedButton(const QString& text, const QString& objectName) {
  auto* button = new QPushButton(text);
  button->setObjectName(objectName);
  return button;
}

QColor mixColors(const QColor& from, const QColor& to, double t) {
  // Alpha is mixed like the colour channels. From 0.2 to 0.6 at `t` 0.25 gives 0.3; keep `t`
  // within 0 and 1, or a channel may leave its range.
  const auto between = [t](double a, double b) { return float(a + (b - a) * t); };
  return QColor::fromRgbF(between(from.redF(), to.redF()), between(from.greenF(), to.greenF()),
                          between(from.blueF(), to.blueF()), between(from.alphaF(), to.alphaF()));
}

QColor errorColor(const QPalette& palette) {
  // A dark window gets the pale red and a light one the deep red, for contrast.
  return palette.color(QPalette::Window).lightness() < 128 ? QColor(0xF2, 0xB8, 0xB5) : QColor(0xB3, 0x26, 0x1E);
}

void setHeadingFont(QWidget* widget, double scale) {
  QFont font = widget->font();
  // Scales the widget's current font, so repeated calls add up: 10 pt at 1.5 becomes 15, then
  // 22.5.
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(QFont::DemiBold);
  widget->setFont(font);
}

} // namespace corvane
