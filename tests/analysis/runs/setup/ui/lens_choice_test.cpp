/*
 * Tests how a lens is chosen, first as a single selectable row and then in a dialog that offers
 * further lenses. A row only reports taps and is told by its owner when it is selected; the tests
 * check this through its state, its painted pixels and its accessible interface. The dialog runs
 * as a coroutine, so a helper opens it, lets the test act on it and then waits for the answer,
 * which is a lens or nothing.
 */
#include "analysis/runs/setup/lens_texts.h"
#include "analysis/runs/setup/ui/lens_option_row.h"
#include "analysis/runs/setup/ui/lens_picker_dialog.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

using namespace std::chrono_literals;

QString labelText(const QWidget& root, const QString& name) {
  const auto* label = root.findChild<QLabel*>(name);
  return label ? label->text() : QStringLiteral("<none>");
}

TEST(LensOptionRow, ShowsTheLensAndItsLevelsUnderItsKey) {
  const struct {
    AnalysisLens lens;
    const char* key;
    const char* label;
    const char* levels;
  } cases[] = {
      {AnalysisLens::architecture, "ca_lens_architecture", "Architecture", "system › layer › module › unit"},
      {AnalysisLens::features, "ca_lens_features", "Features", "product › area › feature › behaviour"},
      {AnalysisLens::datamodel, "ca_lens_datamodel", "Data model", "domain › aggregate › entity › field"},
      {AnalysisLens::techstack, "ca_lens_techstack", "Tech stack", "stack › category › technology › detail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    LensOptionRow row(c.lens, false, {});
    EXPECT_EQ(row.objectName(), QString::fromUtf8(c.key));
    // The name the row gives itself and the one lensOptionKey works out must agree, since code
    // that looks a row up by that key would otherwise find nothing.
    EXPECT_EQ(lensOptionKey(c.lens), QString::fromUtf8(c.key));
    EXPECT_EQ(labelText(row, QStringLiteral("lens_label")), QString::fromUtf8(c.label));
    EXPECT_EQ(labelText(row, QStringLiteral("lens_description")), lensDescription(c.lens));
    EXPECT_EQ(labelText(row, QStringLiteral("lens_levels")), QString::fromUtf8(c.levels));
  }
}

TEST(LensOptionRow, ATapAsksForTheLensButTheChoiceStaysWithTheList) {
  int taps = 0;
  LensOptionRow row(AnalysisLens::features, false, [&] { ++taps; });
  row.resize(400, row.heightForWidth(400));
  row.show();
  // The click goes to the centre of the label, not to the row, and still has to reach the row's
  // callback. Together with the direct click below that makes 2.
  QTest::mouseClick(row.findChild<QLabel*>(QStringLiteral("lens_description")), Qt::LeftButton);
  QTest::mouseClick(&row, Qt::LeftButton);
  EXPECT_EQ(taps, 2) << "a tap on the text is a tap on the row";
  // Two taps have not selected the row: it only reports them, and setSelected is the one way used
  // here to change its state.
  EXPECT_FALSE(row.selected());
  row.setSelected(true);
  EXPECT_TRUE(row.selected());
  // selected() changes at once, while the drawn transition may take time and is therefore waited
  // for. It has to end at exactly 1.0, not just near it.
  EXPECT_TRUE(test::waitUntil([&] { return row.selectionBlend() == 1.0; }, 2s)) << "the change is drawn to its end";
}

TEST(LensOptionRow, TheChosenRowHasATwoPixelAccentBorderAndTheOthersAOnePixelOutline) {
  // Samples the column in the middle of the 300 pixel width, away from the corners: row 0 is the
  // outer edge, row 1 a possible second border pixel, row 4 the background inside. The state is
  // passed to the constructor rather than switched later, so the grab follows without a wait. The
  // coordinates are image pixels, which match widget pixels at a device pixel ratio of 1.
  const auto topEdge = [](bool selected) {
    LensOptionRow row(AnalysisLens::architecture, selected, {});
    row.resize(300, row.heightForWidth(300));
    const QImage image = row.grab().toImage();
    return std::tuple{image.pixelColor(150, 0), image.pixelColor(150, 1), image.pixelColor(150, 4)};
  };
  const QColor accent = QApplication::palette().color(QPalette::Highlight);
  const auto [chosenOuter, chosenInner, chosenGround] = topEdge(true);
  EXPECT_EQ(chosenOuter.rgb(), accent.rgb());
  EXPECT_EQ(chosenInner.rgb(), accent.rgb()) << "two pixels deep";
  EXPECT_NE(chosenGround.rgb(), accent.rgb());
  const auto [otherOuter, otherInner, otherGround] = topEdge(false);
  EXPECT_NE(otherOuter.rgb(), accent.rgb());
  EXPECT_NE(otherOuter.rgb(), otherGround.rgb()) << "an outline is drawn";
  // When the second pixel already has the background colour, the outline is one pixel deep; in the
  // chosen row that same pixel still has the accent colour.
  EXPECT_EQ(otherInner.rgb(), otherGround.rgb()) << "one pixel deep";
  EXPECT_NE(chosenGround.rgb(), otherGround.rgb()) << "the chosen row is tinted";
}

TEST(LensOptionRow, IsAnnouncedAsAButtonWithItsSelectedState) {
  LensOptionRow row(AnalysisLens::datamodel, true, {});
  // Qt keeps and frees this interface, so the test must not delete it. The same pointer is asked
  // again after setSelected, which shows that the state is read live and not fixed at the first
  // query.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&row);
  ASSERT_TRUE(accessible);
  EXPECT_EQ(accessible->role(), QAccessible::Button);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Data model"));
  EXPECT_TRUE(accessible->state().checked);
  EXPECT_TRUE(accessible->state().selected);
  row.setSelected(false);
  EXPECT_FALSE(accessible->state().checked);
  EXPECT_FALSE(accessible->state().selected);
}

// Opens the picker over a window, lets `respond` act on it and hands back its answer.
std::optional<AnalysisLens> picked(QList<AnalysisLens> lenses, const std::function<void(QDialog&)>& respond,
                                   bool* shown = nullptr) {
  QWidget window;
  window.resize(800, 700);
  window.show();
  // The coroutine runs up to its first suspension inside this call, so a dialog, if there is one,
  // is already a child of the window on the next line. The window is declared first and so
  // outlives the task.
  QCoro::Task<std::optional<AnalysisLens>> picking = pickAnotherLens(&window, std::move(lenses), QStringLiteral("shop"));
  auto* dialog = window.findChild<QDialog*>(QStringLiteral("ca_lens_picker"));
  if (shown) *shown = dialog != nullptr;
  // Having no dialog is a valid outcome, as with an empty list of lenses; respond is then not
  // called and the task has to finish by itself.
  if (dialog) {
    EXPECT_TRUE(test::waitUntil([&] { return dialog->isVisible(); }));
    // respond has to close the dialog in some way, or the task does not become ready and the wait
    // below runs out.
    respond(*dialog);
  }
  EXPECT_TRUE(test::waitUntil([&] { return picking.isReady(); }));
  return QCoro::waitFor(picking);
}

TEST(LensPicker, OffersOnlyTheLensesGivenInLensOrder) {
  // The lenses are passed with the tech stack first, yet the keys expected below start with
  // features: the dialog sorts them into its own order and adds no others.
  picked({AnalysisLens::techstack, AnalysisLens::features}, [](QDialog& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Analyse another lens")));
    EXPECT_EQ(labelText(dialog, QStringLiteral("ca_lens_picker_text")),
              QStringLiteral("Adds a sheet to this map with shop read again under the lens you choose. The sheets already "
                             "here are not touched."));
    QStringList keys;
    for (const LensTile* row : dialog.findChildren<LensTile*>()) {
      keys << row->objectName();
      EXPECT_EQ(labelText(*row, QStringLiteral("lens_label")), lensInfo(row->lens()).label);
      EXPECT_EQ(labelText(*row, QStringLiteral("lens_description")), lensDescription(row->lens()));
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("ca_pick_lens_features"), QStringLiteral("ca_pick_lens_techstack")}));
    // Closes the dialog so that picked() can return; its answer does not matter here.
    dialog.reject();
  });
}

TEST(LensPicker, ATapGivesItsLensAndCancelOrEscapeNone) {
  // The returned lambda keeps a copy of the pointer, which stays valid because the keys are string
  // literals.
  const auto tap = [](const char* key) {
    return [key](QDialog& dialog) { QTest::mouseClick(dialog.findChild<QWidget*>(QString::fromLatin1(key)), Qt::LeftButton); };
  };
  const QList<AnalysisLens> offered{AnalysisLens::features, AnalysisLens::datamodel, AnalysisLens::techstack};
  EXPECT_EQ(picked(offered, tap("ca_pick_lens_datamodel")), AnalysisLens::datamodel);
  EXPECT_EQ(picked(offered, tap("ca_pick_lens_techstack")), AnalysisLens::techstack);
  EXPECT_EQ(picked(offered, tap("ca_lens_picker_cancel")), std::nullopt);
  // Escape and closing the window must count as no choice, just like the Cancel button, and must
  // still finish the task.
  EXPECT_EQ(picked(offered, [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }), std::nullopt);
  EXPECT_EQ(picked(offered, [](QDialog& dialog) { dialog.close(); }), std::nullopt);
}

TEST(LensPicker, NoLensToOfferGivesNothingAndNoDialog) {
  // Starts as true, so the check for false below can pass only if picked() really wrote to it.
  bool shown = true;
  EXPECT_EQ(picked({}, [](QDialog&) {}, &shown), std::nullopt);
  EXPECT_FALSE(shown);
}

} // namespace
} // namespace corvane
