#include "app/ui/root_view.h"
#include "app/ui/theme.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include "platform/color_scheme.h"

#include <QStyle>

#include <memory>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ThemeTest, ModesPickLightOrDarkPalettes) {
  const auto isDark = [](const QPalette& p) { return p.color(QPalette::Window).lightness() < 128; };
  EXPECT_FALSE(isDark(paletteFor(ThemeMode::light, ColorScheme::dark)));
  EXPECT_TRUE(isDark(paletteFor(ThemeMode::dark, ColorScheme::light)));
  EXPECT_TRUE(isDark(paletteFor(ThemeMode::system, ColorScheme::dark)));
  EXPECT_FALSE(isDark(paletteFor(ThemeMode::system, ColorScheme::light)));
  // Text stays readable on both.
  for (const auto& p : {lightPalette(), darkPalette()}) {
    EXPECT_GT(std::abs(p.color(QPalette::Text).lightness() - p.color(QPalette::Base).lightness()), 150);
  }
  EXPECT_EQ(lightPalette().color(QPalette::Highlight), kSeedColor);
}

TEST(ThemeTest, PassphrasesAreHiddenAsBullets) {
  const std::unique_ptr<QStyle> style(makeApplicationStyle());
  EXPECT_EQ(style->styleHint(QStyle::SH_LineEdit_PasswordCharacter), 0x2022);
}

TEST(ThemeTest, AThemeChangeFadesOverTheShownViewAndNothingElseDoes) {
  RootView view;
  view.resize(300, 200);
  view.applyAppearance(ThemeMode::light, ColorScheme::light, 1.0);  // hidden: no fade
  EXPECT_EQ(view.findChild<QLabel*>("theme_fade"), nullptr);
  view.show();
  view.applyAppearance(ThemeMode::light, ColorScheme::dark, 1.25);  // same theme, larger text
  EXPECT_EQ(view.findChild<QLabel*>("theme_fade"), nullptr);
  view.applyAppearance(ThemeMode::dark, ColorScheme::light, 1.0);
  EXPECT_NE(view.findChild<QLabel*>("theme_fade"), nullptr);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
  EXPECT_TRUE(test::waitUntil([&] { return view.findChild<QLabel*>("theme_fade") == nullptr; }, std::chrono::seconds(2)));
}

TEST(ThemeTest, TextScaleMultipliesSystemAndUserFactors) {
  EXPECT_DOUBLE_EQ(effectiveTextScale(1.25, 1.15), 1.4375);
  EXPECT_DOUBLE_EQ(effectiveTextScale(1.0, 1.0), 1.0);
}

} // namespace
} // namespace corvane
