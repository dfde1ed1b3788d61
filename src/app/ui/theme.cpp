/*
 * Derives both colour themes from one seed colour and supplies the widget style that goes with
 * them. tone() makes the surface and text shades, build() spreads them over the palette roles, and
 * paletteFor() picks light or dark. The style wraps Fusion and reads the palette it is handed at
 * paint time, so the check box outline follows a theme change without a stored colour.
 */
#include "app/ui/theme.h"

#include "platform/color_scheme.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace corvane {

namespace {

// Keeps the seed's hue, scales its saturation and replaces its lightness (0 to 255): a saturation
// of 200 with factor 0.25 becomes 50. A grey seed has hue -1, which fromHsl() accepts, so its
// tones stay grey.
QColor tone(const QColor& seed, double saturationFactor, int lightness) {
  const QColor hsl = seed.toHsl();
  return QColor::fromHsl(hsl.hslHue(), std::clamp(int(hsl.hslSaturation() * saturationFactor), 0, 255), lightness);
}

// Covers the active and inactive groups, so a window looks the same without focus; build() sets
// the disabled group separately.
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
  // A disabled input field takes the window colour instead of the base colour, so it no longer
  // stands out as editable.
  p.setColor(QPalette::Disabled, QPalette::Base, window);
  p.setColor(QPalette::Disabled, QPalette::Button, button);
  return p;
}

} // namespace

QPalette lightPalette(const QColor& seed) {
  // Surfaces lie close to white and differ by small steps in lightness: white base, window 247,
  // alternate rows 240, buttons 236.
  return build(seed, Qt::white, tone(seed, 0.35, 247), QColor(0xFF, 0xFF, 0xFF), tone(seed, 0.35, 240),
               tone(seed, 0.30, 236), tone(seed, 0.25, 28), tone(seed, 0.15, 150), tone(seed, 0.40, 232));
}

QPalette darkPalette(const QColor& seed) {
  // Lightness 175 lifts the accent off the dark surfaces, and the text on it is dark (30) in turn.
  const QColor accent = tone(seed, 1.0, 175);
  return build(accent, tone(seed, 0.8, 30), tone(seed, 0.25, 20), tone(seed, 0.25, 28), tone(seed, 0.25, 34),
               tone(seed, 0.25, 40), tone(seed, 0.15, 228), tone(seed, 0.10, 120), tone(seed, 0.30, 48));
}

QPalette paletteFor(ThemeMode mode, ColorScheme systemScheme, const QColor& seed) {
  // In system mode a scheme other than dark gives the light palette.
  const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && systemScheme == ColorScheme::dark);
  return dark ? darkPalette(seed) : lightPalette(seed);
}

namespace {

// Fusion outlines a check box in a shade of the window colour, which all but vanishes on the dark
// surfaces (and is faint on the light ones). The box is outlined instead in a blend of the text and
// the window colour, which stands out from every surface of both themes by more than 3:1.
QColor checkBoxOutline(const QPalette& palette) {
  const QColor text = palette.color(QPalette::WindowText);
  const QColor window = palette.color(QPalette::Window);
  constexpr float textShare = 0.55f;
  // Weighted mean of one colour channel: text at 0.9 over a window at 0.1 gives 0.54.
  const auto blend = [](float a, float b) { return a * textShare + b * (1 - textShare); };
  return QColor::fromRgbF(blend(text.redF(), window.redF()), blend(text.greenF(), window.greenF()),
                          blend(text.blueF(), window.blueF()));
}

class ApplicationStyle : public QProxyStyle {
 public:
  // The proxy style takes ownership of the Fusion style created here.
  ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A keyboard-focused box keeps Fusion's ring in the accent colour.
    const bool focusRing = (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    if (element != PE_IndicatorCheckBox || focusRing) return;
    // Over Fusion's own outline, on the same pixels.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel shift puts the one-pixel pen on pixel centres; without it antialiasing would
    // smear the line over two pixels.
    painter->translate(0.5, 0.5);
    painter->setPen(checkBoxOutline(option->palette));
    painter->setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size, so a
    // 14-pixel box is drawn as 13 to stay within its own area.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
  }
};

} // namespace

// The caller takes ownership; QApplication::setStyle() does so.
QStyle* makeApplicationStyle() { return new ApplicationStyle; }

double effectiveTextScale(double systemScale, double userScale) { return systemScale * userScale; }

} // namespace corvane
