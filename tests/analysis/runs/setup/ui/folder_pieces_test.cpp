/*
 * Tests the two folder widgets of the set-up: the field that shows the chosen folder with its
 * button, and the summary of what a scan of that folder found. Each widget is given a whole state
 * through setValues or setShown, and the tests read labels, icons, geometry and visibility back
 * through object names. Many tests reuse one widget for several states in a row, so they also
 * check that a new state fully replaces the old one.
 */
#include "analysis/runs/setup/ui/folder_scan_summary.h"
#include "analysis/runs/setup/ui/project_folder_field.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

QString textOf(const QWidget& root, const char* key) {
  const auto* label = root.findChild<QLabel*>(QString::fromLatin1(key));
  return label ? label->text() : QStringLiteral("<none>");
}

// A widget that does not exist and one that is hidden, itself or through a parent below root, both
// count as not shown.
bool shown(const QWidget& root, const char* key) {
  const auto* widget = root.findChild<QWidget*>(QString::fromLatin1(key));
  return widget && widget->isVisibleTo(&root);
}

TEST(ProjectFolderField, ShowsTheFolderWithTheHomeFolderAsTildeAndTheProblemLine) {
  // The path is built from the real home folder, so the expected "~/code/shop" holds on any
  // machine and for any user.
  const QString shop = QDir::homePath() + QStringLiteral("/code/shop");
  // The last case sets both a folder problem and a failed chooser, and the folder problem takes
  // the only line there is. The "no chooser" case follows ones with a folder, so the path must go
  // back to "No folder chosen" instead of keeping the old one.
  const struct {
    const char* name;
    ProjectFolderField::Values values;
    const char* path;
    const char* button;
    const char* problem;  // none: no problem line
  } cases[] = {
      {"no folder", {}, "No folder chosen", "Choose folder…", nullptr},
      {"a folder", {.folder = shop}, "~/code/shop", "Change", nullptr},
      {"gone", {.folder = shop, .problem = RepoFolderProblem::missing}, "~/code/shop", "Change",
       "This folder no longer exists. Choose another one."},
      {"a file", {.folder = shop, .problem = RepoFolderProblem::notADirectory}, "~/code/shop", "Change",
       "That is a file, not a folder. Choose a folder."},
      {"locked", {.folder = shop, .problem = RepoFolderProblem::unreadable}, "~/code/shop", "Change",
       "The app is not allowed to read this folder. Check its permissions, or choose another one."},
      {"no chooser", {.pickerFailed = true}, "No folder chosen", "Choose folder…",
       "The folder chooser could not be opened on this system."},
      {"a problem before the chooser's", {.folder = shop, .problem = RepoFolderProblem::missing, .pickerFailed = true},
       "~/code/shop", "Change", "This folder no longer exists. Choose another one."},
  };
  ProjectFolderField field({});
  field.resize(560, field.sizeHint().height());
  field.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field.setValues(c.values);
    // The expected texts hold characters such as "…" that take several bytes, so they are decoded
    // as UTF-8; fromLatin1 would turn them into other characters.
    EXPECT_EQ(textOf(field, "ca_field_folder_path"), QString::fromUtf8(c.path));
    EXPECT_EQ(field.findChild<QPushButton*>("ca_btn_pick_folder")->text(), QString::fromUtf8(c.button));
    EXPECT_EQ(shown(field, "ca_folder_problem"), c.problem != nullptr);
    if (c.problem) EXPECT_EQ(textOf(field, "ca_folder_problem"), QString::fromUtf8(c.problem));
  }
}

TEST(ProjectFolderField, TheFolderIconIsOpenUntilAFolderIsShown) {
  ProjectFolderField field({});
  const auto* icon = field.findChild<QLabel*>("folder_icon");
  // Images are compared because QImage's equality looks at the pixels, while QPixmap has no such
  // comparison. This one is taken before any setValues call, so the last check also proves that
  // empty values restore the initial look.
  const QImage open = icon->pixmap().toImage();
  field.setValues({.folder = QStringLiteral("/srv/shop")});
  const QImage closed = icon->pixmap().toImage();
  EXPECT_NE(open, closed);
  field.setValues({.folder = QStringLiteral("/srv/shop"), .problem = RepoFolderProblem::missing});
  EXPECT_EQ(icon->pixmap().toImage(), closed) << "a refused folder is still shown";
  field.setValues({});
  EXPECT_EQ(icon->pixmap().toImage(), open);
}

TEST(ProjectFolderField, TheWholePathIsTheHintAndTheAccessibleLabelWhileTheShownOneFitsItsWidth) {
  // The path has to be too long for a field 320 pixels wide and short enough to fit one of 900, or
  // one half of the test loses its meaning.
  const QString deep = QDir::homePath() + QStringLiteral("/clients/northwind/2026/quarterly-reports/services/checkout-api");
  ProjectFolderField field({});
  field.setValues({.folder = deep});
  field.resize(320, field.sizeHint().height());
  field.show();
  const auto* path = field.findChild<QLabel*>("ca_field_folder_path");
  const QString whole = QStringLiteral("~/clients/northwind/2026/quarterly-reports/services/checkout-api");
  EXPECT_EQ(path->toolTip(), whole);
  EXPECT_EQ(path->accessibleName(), QStringLiteral("Project folder: ") + whole);
  // The start of the path must survive the shortening, so the "…" may stand in the middle or at
  // the end but not in front.
  EXPECT_TRUE(path->text().startsWith(QStringLiteral("~/"))) << path->text().toStdString();
  EXPECT_TRUE(path->text().contains(u'…')) << path->text().toStdString();
  // The text is measured with the label's own font. A width above the label's would mean that the
  // shortening went by some other width and the label cuts the text off.
  EXPECT_LE(QFontMetrics(path->font()).horizontalAdvance(path->text()), path->width());

  // No new values are set here: the resize alone has to make the field shorten the path afresh
  // from the full one, not from the text already shortened.
  field.resize(900, field.sizeHint().height());
  EXPECT_EQ(path->text(), whole) << "a wider row shows more of the path";
}

TEST(ProjectFolderField, TheButtonAsksForAFolderAndIsOffWhileTheChooserIsOpen) {
  int picks = 0;
  ProjectFolderField field([&] { ++picks; });
  field.resize(560, field.sizeHint().height());
  field.show();
  auto* button = field.findChild<QPushButton*>("ca_btn_pick_folder");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(picks, 1);
  // While picking is set the button is disabled, and Qt drops mouse clicks on disabled widgets, so
  // the count stays at 1. The next setValues leaves picking out, which is enough to turn the
  // button on again.
  field.setValues({.picking = true});
  EXPECT_FALSE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(picks, 1);
  field.setValues({.folder = QStringLiteral("/srv/shop")});
  EXPECT_TRUE(button->isEnabled());
}

TEST(ProjectFolderField, FromFourHundredTwentyPixelsTheButtonEndsThePathsRowNarrowerItStandsUnder) {
  // 420 and 419 pin the switch to the exact pixel; 600 and 300 check widths well to each side of
  // it.
  for (const auto& [width, oneRow] : {std::pair{420, true}, std::pair{419, false}, std::pair{600, true}, std::pair{300, false}}) {
    SCOPED_TRACE(width);
    ProjectFolderField field({});
    field.setValues({.folder = QStringLiteral("/srv/shop")});
    // The arrangement goes by the width, and the height wanted goes by the arrangement. So the
    // width is settled first at a provisional height of 200, and the size hint is read only after
    // that.
    field.resize(width, 200);
    field.show();
    field.resize(width, field.sizeHint().height());
    // Pending layout passes must finish before positions are read, or the boxes below could still
    // be those of the earlier size.
    QCoreApplication::processEvents();
    const auto* path = field.findChild<QLabel*>("ca_field_folder_path");
    const auto* button = field.findChild<QPushButton*>("ca_btn_pick_folder");
    // Path and button need not share a parent, so both positions are mapped into the field's
    // coordinates before they are compared.
    const QRect pathBox(path->mapTo(&field, QPoint()), path->size());
    const QRect buttonBox(button->mapTo(&field, QPoint()), button->size());
    EXPECT_EQ(field.isOneRow(), oneRow);
    if (oneRow) {
      EXPECT_LT(pathBox.right(), buttonBox.left());
      // Two vertical ranges overlap when each starts before the other ends: a path from 10 to 30
      // and a button from 5 to 37 pass, since 10 < 37 and 5 < 30. Equal tops are not required.
      EXPECT_TRUE(pathBox.top() < buttonBox.bottom() && buttonBox.top() < pathBox.bottom()) << "side by side";
    } else {
      // QRect::bottom() is top + height - 1. A path box that starts at 10 and is 20 high ends at
      // 29, and a button right under it starts at 30.
      EXPECT_GE(buttonBox.top(), pathBox.bottom());
      EXPECT_GE(path->parentWidget()->height(), 32) << "the row of icon and path";
    }
    EXPECT_LE(buttonBox.right(), width);
  }
}

// The numbers add up on purpose-built parts: with 240 source files, 3 Markdown files make 243
// files read, and 1,000,000 + 234,567 lines make 1,234,567. The skipped map goes from a reason to
// its count.
ProjectSurvey survey(int sourceFiles, std::map<QString, int> skipped, bool truncated = false) {
  ProjectSurvey result;
  result.filesRead = sourceFiles + 3;
  result.lines = 1'234'567;
  result.sourceFiles = sourceFiles;
  result.languages = {{"TypeScript", sourceFiles, 1'000'000}, {"Markdown", 3, 234'567}};
  result.skipped = std::move(skipped);
  result.truncated = truncated;
  return result;
}

TEST(FolderScanSummary, ReadingRefusedAndFoundEachShowOnlyTheirOwnLines) {
  FolderScanSummary summary;
  summary.resize(520, 300);
  summary.show();
  // Nothing has been set yet, so a new summary must already be in its reading state.
  EXPECT_TRUE(shown(summary, "ca_repo_reading"));
  EXPECT_EQ(textOf(summary, "ca_repo_reading"), QStringLiteral("Reading the folder…"));
  EXPECT_FALSE(shown(summary, "ca_repo_headline"));

  for (const auto& [reason, text] :
       {std::pair{"empty", "There is no source text to read in this folder."},
        std::pair{"folder", "The project folder cannot be read. Check that it still exists."},
        std::pair{"what", "Codebase analysis is not available."}}) {
    // The refusals follow each other on the same summary. Each must replace the text before it and
    // keep the reading line and the headline hidden.
    summary.setShown(FolderScanRefused{QString::fromLatin1(reason)});
    EXPECT_EQ(textOf(summary, "ca_repo_refused"), QString::fromUtf8(text));
    EXPECT_TRUE(shown(summary, "ca_repo_refused"));
    EXPECT_FALSE(shown(summary, "ca_repo_reading"));
    EXPECT_FALSE(shown(summary, "ca_repo_headline"));
  }

  summary.setShown(FolderScanData{.survey = survey(240, {})});
  // The headline counts source files only and leaves Markdown out, although it is among the
  // languages; the totals line counts all 243 files and groups the digits of the line count.
  EXPECT_EQ(textOf(summary, "ca_repo_headline"), QStringLiteral("240 source files · TypeScript"));
  EXPECT_EQ(textOf(summary, "ca_repo_totals"), QStringLiteral("243 readable files in all, 1,234,567 lines."));
  EXPECT_FALSE(shown(summary, "ca_repo_refused"));
  EXPECT_FALSE(shown(summary, "ca_repo_truncated"));
  EXPECT_FALSE(shown(summary, "ca_skipped_expander")) << "nothing was skipped";
  EXPECT_FALSE(shown(summary, "ca_skipped_list"));

  // The same survey, but cut short: the count is then only a lower bound, which the headline has
  // to say with "At least".
  summary.setShown(FolderScanData{.survey = survey(240, {}, true)});
  EXPECT_TRUE(textOf(summary, "ca_repo_headline").startsWith(QStringLiteral("At least 240 source files")));
  EXPECT_TRUE(shown(summary, "ca_repo_truncated"));
}

// Collects the visible lines in layout order. A layout item without a widget, such as a spacer,
// gives null, which qobject_cast passes on, so it is skipped like a hidden label. The list widget
// must have a layout.
QStringList skipLinesOf(const FolderScanSummary& summary) {
  QStringList lines;
  const QLayout* list = summary.findChild<QWidget*>("ca_skipped_list")->layout();
  for (int i = 0; i < list->count(); ++i)
    if (const auto* line = qobject_cast<QLabel*>(list->itemAt(i)->widget()); line && line->isVisibleTo(&summary)) lines << line->text();
  return lines;
}

TEST(FolderScanSummary, TheExpanderOpensAndClosesTheSkipLines) {
  FolderScanSummary summary;
  // The expander shows the sum 1 + 2 + 4 = 7. The "fifo" reason has no wording of its own and ends
  // up as "4 other entries.", while the sample name is added to the line for secrets.
  FolderScanData scan{.survey = survey(12, {{"secret", 1}, {"binary", 2}, {"fifo", 4}})};
  scan.samples.secret = {".env"};
  summary.setShown(scan);
  summary.resize(520, 400);
  summary.show();
  auto* expander = summary.findChild<QToolButton*>("ca_skipped_expander");
  ASSERT_TRUE(shown(summary, "ca_skipped_expander"));
  EXPECT_EQ(expander->text(), QStringLiteral("7 skipped — why"));
  EXPECT_FALSE(shown(summary, "ca_skipped_list"));

  QTest::mouseClick(expander, Qt::LeftButton);
  EXPECT_TRUE(summary.expanded());
  ASSERT_TRUE(shown(summary, "ca_skipped_list"));
  EXPECT_EQ(skipLinesOf(summary), QStringList({"1 file that holds keys or passwords, never read: .env.",
                                               "2 files that are not text (images, archives, compiled output).", "4 other entries."}));

  // Going from three reasons to one must leave no old line visible, and the wording must turn
  // singular. Setting the first scan again then has to bring back all three lines.
  summary.setShown(FolderScanData{.survey = survey(12, {{"binary", 1}})});
  EXPECT_TRUE(shown(summary, "ca_skipped_list")) << "a new scan keeps the list open";
  EXPECT_EQ(skipLinesOf(summary), QStringList({"1 file that is not text (images, archives, compiled output)."}));
  summary.setShown(scan);
  EXPECT_EQ(skipLinesOf(summary).size(), 3);

  QTest::mouseClick(expander, Qt::LeftButton);
  EXPECT_FALSE(shown(summary, "ca_skipped_list"));
}

} // namespace
} // namespace corvane
