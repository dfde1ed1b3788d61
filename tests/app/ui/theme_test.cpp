/*
 * Checks the look of the application: which palette a theme mode yields, the passphrase character,
 * the fade on a theme change, the text scale and the visibility of an unchecked box. The first
 * tests call plain functions and compare their values. The fade and check box tests need a shown
 * RootView, since they depend on what is painted and on a label that exists only while a fade
 * runs.
 */
#include "app/ui/root_view.h"
#include "app/ui/theme.h"
#include "platform/color_scheme.h"
#include "storage/store/ui/unlock_screen.h"
#include "support/memory_secure_storage.h"
#include "support/pixel_checks.h"
#include "support/scripted_file_picker.h"
#include "support/store_app.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ThemeTest, ModesPickLightOrDarkPalettes) {
  // Lightness runs from 0 to 255, so 128 splits it in the middle.
  const auto isDark = [](const QPalette& p) { return p.color(QPalette::Window).lightness() < 128; };
  // An explicit mode is paired with the opposite system scheme to show that it wins. Only the
  // system mode follows the scheme.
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
  // 0x2022 is the Unicode bullet.
  EXPECT_EQ(style->styleHint(QStyle::SH_LineEdit_PasswordCharacter), 0x2022);
}

TEST(ThemeTest, AThemeChangeFadesOverTheShownViewAndNothingElseDoes) {
  RootView view;
  view.resize(300, 200);
  view.applyAppearance(ThemeMode::light, ColorScheme::light, 1.0);  // hidden: no fade
  EXPECT_EQ(view.findChild<QLabel*>("theme_fade"), nullptr);
  view.show();
  // The light mode ignores the scheme, so only the text size changes here.
  view.applyAppearance(ThemeMode::light, ColorScheme::dark, 1.25);  // same theme, larger text
  EXPECT_EQ(view.findChild<QLabel*>("theme_fade"), nullptr);
  view.applyAppearance(ThemeMode::dark, ColorScheme::light, 1.0);
  EXPECT_NE(view.findChild<QLabel*>("theme_fade"), nullptr);
  // The palette has already switched while the fade is still running.
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
  EXPECT_TRUE(test::waitUntil([&] { return view.findChild<QLabel*>("theme_fade") == nullptr; }, std::chrono::seconds(2)));
}

TEST(ThemeTest, TextScaleMultipliesSystemAndUserFactors) {
  // 1.25 times 1.15 is 1.4375.
  EXPECT_DOUBLE_EQ(effectiveTextScale(1.25, 1.15), 1.4375);
  EXPECT_DOUBLE_EQ(effectiveTextScale(1.0, 1.0), 1.0);
}

// The unchecked box's outline against the surface just outside it, at the middle of each side; the
// weakest side counts.
double outlineContrast(const QImage& frame, const QRect& box) {
  // Three pixels left of the box lies outside its outline.
  const QColor surface = frame.pixelColor(box.left() - 3, box.center().y());
  // 21 is the highest contrast ratio there is, black on white, so any measured side can only lower
  // it.
  double weakest = 21;
  for (const QPoint side : {QPoint(box.left(), box.center().y()), QPoint(box.right(), box.center().y()),
                            QPoint(box.center().x(), box.top()), QPoint(box.center().x(), box.bottom())}) {
    weakest = std::min(weakest, test::contrastRatio(frame.pixelColor(side), surface));
  }
  return weakest;
}

TEST(ThemeTest, AnUncheckedBoxStandsOutFromTheSurfaceInBothThemes) {
  QTemporaryDir folder;
  test::MemorySecureStorage storage;
  test::StoreApp store(folder.path(), storage);
  test::ScriptedFilePicker picker;
  RootView view;
  view.resize(900, 700);
  auto* screen = new UnlockScreen(store.session, &picker, false, false);
  view.setScreen(screen);
  view.show();
  auto* remember = screen->findChild<QCheckBox*>("remember");
  ASSERT_NE(remember, nullptr);
  ASSERT_FALSE(remember->isChecked());
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    view.applyAppearance(mode, ColorScheme::light, 1.0);
    // A fade still lying over the view would mix the old theme's colours into the grabbed picture.
    ASSERT_TRUE(test::waitUntil([&] { return view.findChild<QLabel*>("theme_fade") == nullptr; }));
    QStyleOptionButton option;
    // Filled anew for each theme, because it takes over the widget's current palette and state.
    option.initFrom(remember);
    // The style answers in the check box's own coordinates, while the picture is of the whole
    // view, so the rectangle has to be moved.
    const QRect box = remember->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, remember)
                          .translated(remember->mapTo(&view, QPoint(0, 0)));
    const QImage frame = view.grab().toImage();
    EXPECT_GE(outlineContrast(frame, box), 3.0) << (mode == ThemeMode::dark ? "dark" : "light");
  }
}

} // namespace
} // namespace corvane
