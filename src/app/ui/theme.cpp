#include "app/ui/theme.h"

#include "platform/color_scheme.h"

#include <QProxyStyle>
#include <QStyleFactory>

namespace corvane {

namespace {

QColor tone(const QColor& seed, double saturationFactor, int lightness) {
  const QColor hsl = seed.toHsl();
  return QColor::fromHsl(hsl.hslHue(), std::clamp(int(hsl.hslSaturation() * saturationFactor), 0, 255), lightness);
}

void setAllGroups(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
  palette.setColor(QPalette::Active, role, color);
  palette.setColor(QPalette::Inactive, role, color);
}

QPalette build(const QColor& accent, const QColor& onAccent, const QColor& window, const QColor& base,
               const QColor& alternate, const QColor& button, const QColor& text, const QColor& disabled,
               const QColor& tooltip) {
  QPalette p;
  for (auto [role, color] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
           {QPalette::Window, window},       {QPalette::WindowText, text},     {QPalette::Base, base},
           {QPalette::AlternateBase, alternate}, {QPalette::Button, button},   {QPalette::ButtonText, text},
           {QPalette::Text, text},           {QPalette::Highlight, accent},    {QPalette::HighlightedText, onAccent},
           {QPalette::Link, accent},         {QPalette::ToolTipBase, tooltip}, {QPalette::ToolTipText, text},
           {QPalette::PlaceholderText, disabled}}) {
    setAllGroups(p, role, color);
  }
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(QPalette::Disabled, role, disabled);
  p.setColor(QPalette::Disabled, QPalette::Window, window);
  p.setColor(QPalette::Disabled, QPalette::Base, window);
  p.setColor(QPalette::Disabled, QPalette::Button, button);
  return p;
}

} // namespace

QPalette lightPalette(const QColor& seed) {
  return build(seed, Qt::white, tone(seed, 0.35, 247), QColor(0xFF, 0xFF, 0xFF), tone(seed, 0.35, 240),
               tone(seed, 0.30, 236), tone(seed, 0.25, 28), tone(seed, 0.15, 150), tone(seed, 0.40, 232));
}

QPalette darkPalette(const QColor& seed) {
  const QColor accent = tone(seed, 1.0, 175);
  return build(accent, tone(seed, 0.8, 30), tone(seed, 0.25, 20), tone(seed, 0.25, 28), tone(seed, 0.25, 34),
               tone(seed, 0.25, 40), tone(seed, 0.15, 228), tone(seed, 0.10, 120), tone(seed, 0.30, 48));
}

QPalette paletteFor(ThemeMode mode, ColorScheme systemScheme, const QColor& seed) {
  const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && systemScheme == ColorScheme::dark);
  return dark ? darkPalette(seed) : lightPalette(seed);
}

namespace {

class ApplicationStyle : public QProxyStyle {
 public:
  ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

} // namespace

QStyle* makeApplicationStyle() { return new ApplicationStyle; }

double effectiveTextScale(double systemScale, double userScale) { return systemScale * userScale; }

} // namespace corvane
