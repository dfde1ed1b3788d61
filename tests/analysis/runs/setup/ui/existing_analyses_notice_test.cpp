/*
 * Tests the notice shown when a folder already has a map. A fixed map is fed in through setValues
 * together with the chosen lens, a count of further maps and a starting flag, and the tests then
 * read back button states, the note about a taken lens and the detail line. A second test clicks
 * the buttons and compares the order in which the callbacks ran.
 */
#include "analysis/runs/setup/ui/existing_analyses_notice.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A map with a live architecture sheet and a features sheet whose runs were all reverted.
FolderMapEntry shopMap() {
  // Two lenses are taken in different ways: architecture through sheet s1, which must be in both
  // lensBySheet and liveSheets, and features only through revertedOnlyLenses, without a sheet id.
  // The other lenses are free.
  FolderMapEntry map;
  map.title = QStringLiteral("Shop");
  map.overview.mapId = QStringLiteral("m1");
  map.overview.latestRun.startedAt = QDateTime(QDate(2025, 3, 5), QTime(12, 0));
  map.overview.lensBySheet.insert(QStringLiteral("s1"), AnalysisLens::architecture);
  map.overview.liveSheets = {QStringLiteral("s1")};
  map.overview.revertedOnlyLenses = {AnalysisLens::features};
  return map;
}

// The result is null when no button has the key, and the callers use it unchecked, so a renamed
// key ends the test run with a crash instead of a failed check.
QPushButton* button(const QWidget& notice, const char* key) { return notice.findChild<QPushButton*>(QString::fromLatin1(key)); }

TEST(ExistingAnalysesNotice, TheButtonsAreOffWhileStartingAndAddingNeedsALensWithoutSheet) {
  // The columns follow different inputs: othersOn depends on starting alone, addOn needs a free
  // lens and no start under way, and takenNote depends on the lens alone. So a taken lens while
  // starting gives false, false, true.
  const struct {
    const char* name;
    AnalysisLens lens;
    bool starting;
    bool othersOn;
    bool addOn;
    bool takenNote;
  } cases[] = {
      {"a free lens", AnalysisLens::datamodel, false, true, true, false},
      {"a live sheet's lens", AnalysisLens::architecture, false, true, false, true},
      {"a lens whose sheet was reverted", AnalysisLens::features, false, true, false, true},
      {"starting, a free lens", AnalysisLens::datamodel, true, false, false, false},
      {"starting, a taken lens", AnalysisLens::architecture, true, false, false, true},
  };
  // One notice goes through all the cases, so setValues has to undo what the previous case left:
  // the third case shows the note and the fourth must hide it again.
  ExistingAnalysesNotice notice({});
  notice.resize(560, notice.heightForWidth(560));
  notice.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notice.setValues(shopMap(), c.lens, 0, c.starting);
    for (const char* key : {"ca_existing_separate", "ca_existing_open", "ca_existing_reanalyse"})
      EXPECT_EQ(button(notice, key)->isEnabled(), c.othersOn) << key;
    EXPECT_EQ(button(notice, "ca_existing_add_lens")->isEnabled(), c.addOn);
    const auto* taken = notice.findChild<QLabel*>("ca_existing_lens_taken");
    // isVisibleTo asks about the label relative to the notice, so the answer does not depend on
    // the window's own state.
    EXPECT_EQ(taken->isVisibleTo(&notice), c.takenNote);
    if (c.takenNote)
      EXPECT_EQ(taken->text(), QStringLiteral("This map already has a sheet for %1. Analyse that one again instead.")
                                   .arg(lensInfo(c.lens).label));
  }
}

TEST(ExistingAnalysesNotice, SaysWhichMapAndCallsBackPerButton) {
  QStringList calls;
  ExistingAnalysesNotice notice({.open = [&] { calls << "open"; },
                                 .reanalyse = [&] { calls << "reanalyse"; },
                                 .addLens = [&] { calls << "add"; },
                                 .separate = [&] { calls << "separate"; }});
  // The tech stack lens is free in shopMap, which keeps the add button enabled; a disabled one
  // would ignore the click below. The 2 comes back as "2 more maps of it". Values go in before the
  // resize because the height for a width depends on the text.
  notice.setValues(shopMap(), AnalysisLens::techstack, 2, false);
  notice.resize(560, notice.heightForWidth(560));
  notice.show();
  const QString detail = notice.findChild<QLabel*>("ca_existing_map_detail")->text();
  // Only the two ends of the line are compared; what stands between them is left open.
  EXPECT_TRUE(detail.startsWith(QStringLiteral("“Shop” · Architecture · "))) << detail.toStdString();
  EXPECT_TRUE(detail.endsWith(QStringLiteral(" · 2 more maps of it"))) << detail.toStdString();
  EXPECT_EQ(button(notice, "ca_existing_add_lens")->text(), QStringLiteral("Analyse the Tech stack lens"));
  for (const char* key : {"ca_existing_separate", "ca_existing_open", "ca_existing_add_lens", "ca_existing_reanalyse"})
    QTest::mouseClick(button(notice, key), Qt::LeftButton);
  // The list matches the click order above and also proves that each button ran its own callback
  // exactly once.
  EXPECT_EQ(calls, QStringList({"separate", "open", "add", "reanalyse"}));
}

} // namespace
} // namespace corvane
