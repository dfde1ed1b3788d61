/*
 * Drives a chooser widget that offers the whole folder plus a capped list of projects found inside
 * it, and checks the rows it shows and the answers it gives. Each test fills the chooser through
 * setValues, sizes and shows it, then finds rows by object name, which is a fixed prefix followed
 * by the project's path. A click reaches the caller's callback, and the checked row follows the
 * selection that the caller hands back through setValues. The last test reads the same rows
 * through Qt's accessibility interface.
 */
#include "analysis/runs/setup/ui/subproject_chooser.h"

#include "app/frame/clamped_text.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Largest first, as the scan lists them.
std::vector<Subproject> packages(int count) {
  // File counts fall by one per entry, so pkg00 has 1,500 files and pkg01 has 1,499, which keeps
  // the list in descending order. The two-digit padding gives names such as packages/pkg04, and
  // the tests spell these out in their lookups.
  std::vector<Subproject> result;
  for (int i = 0; i < count; ++i)
    result.push_back({QStringLiteral("packages/pkg%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("package.json"), 1'500 - i});
  return result;
}

// Filters on the name prefix so that another button inside the chooser would not be counted as a
// row. Tests read front() and back() of the result as the first and last row, so they rely on
// findChildren giving the rows in display order.
QList<QAbstractButton*> rowsOf(const SubprojectChooser& chooser) {
  QList<QAbstractButton*> rows;
  for (QAbstractButton* row : chooser.findChildren<QAbstractButton*>())
    if (row->objectName().startsWith(QStringLiteral("ca_subproject_"))) rows << row;
  return rows;
}

QString noteOf(const SubprojectChooser& chooser) {
  // The label has to exist even when no project is left out, because it is dereferenced without a
  // check. isVisibleTo asks about visibility relative to the chooser, so the answer does not
  // depend on the chooser itself being on screen.
  const auto* note = chooser.findChild<QLabel*>("ca_subproject_not_listed");
  return note->isVisibleTo(&chooser) ? note->text() : QStringLiteral("<hidden>");
}

TEST(SubprojectChooser, ListsTheWholeFolderAndTheTwentyLargestThenNotesTheRest) {
  // With 25 packages the rows are the whole folder plus 20 projects, 21 in all, and the note
  // counts the other 5. With 20 packages nothing is left over and the note is hidden; 21 is the
  // first count that brings it up, in the singular.
  const struct {
    int count;
    int rows;  // the whole folder's included
    const char* note;
  } cases[] = {
      {2, 3, "<hidden>"},
      {20, 21, "<hidden>"},
      {21, 21, "And 1 smaller project, not listed: choose the folder of one to analyse it on its own."},
      {25, 21, "And 5 smaller projects, not listed: choose the folder of one to analyse it on its own."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    SubprojectChooser chooser({});
    chooser.setValues(packages(c.count), 31'000, std::nullopt);
    // The height is taken after setValues because the size hint depends on the rows just filled
    // in.
    chooser.resize(480, chooser.sizeHint().height());
    chooser.show();
    const QList<QAbstractButton*> rows = rowsOf(chooser);
    EXPECT_EQ(rows.size(), c.rows);
    EXPECT_EQ(noteOf(chooser), QString::fromUtf8(c.note));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.front()->objectName(), QStringLiteral("ca_subproject_whole"));
    // One row is the whole folder and package numbers start at zero, hence the minus 2: 21 rows
    // end at pkg19, 3 rows end at pkg01.
    EXPECT_EQ(rows.back()->objectName(), QStringLiteral("ca_subproject_packages/pkg%1").arg(c.rows - 2, 2, 10, QLatin1Char('0')));
    for (const QAbstractButton* row : rows) EXPECT_GE(row->height(), 48) << row->objectName().toStdString();
  }
}

TEST(SubprojectChooser, ARowIsTitledByItsLastSegmentWithItsPathKindAndCountUnder) {
  SubprojectChooser chooser({});
  // The second project has a single path segment and a single file, so its title equals its path
  // and its count must read "1 source file".
  chooser.setValues({{QStringLiteral("packages/app"), QStringLiteral("package.json"), 1'234}, {QStringLiteral("tools"), QStringLiteral("Cargo.toml"), 1}},
                    4'321, std::nullopt);
  chooser.resize(480, chooser.sizeHint().height());
  chooser.show();
  const struct {
    const char* key;
    const char* title;
    const char* subtitle;
  } cases[] = {
      {"ca_subproject_whole", "The whole folder", "4,321 source files"},
      {"ca_subproject_packages/app", "app", "packages/app · package.json · 1,234 source files"},
      {"ca_subproject_tools", "tools", "tools · Cargo.toml · 1 source file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto* row = chooser.findChild<QAbstractButton*>(QString::fromLatin1(c.key));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<ClampedText*>("choice_title")->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(row->findChild<ClampedText*>("choice_subtitle")->text(), QString::fromUtf8(c.subtitle));
  }
}

TEST(SubprojectChooser, ShowsTheGivenChoiceAndLeavesAnyChangeToTheCaller) {
  std::vector<std::optional<Subproject>> asked;
  SubprojectChooser chooser([&](std::optional<Subproject> choice) { asked.push_back(std::move(choice)); });
  const std::vector<Subproject> found = packages(3);
  chooser.setValues(found, 4'500, std::nullopt);
  chooser.resize(480, chooser.sizeHint().height());
  chooser.show();
  auto* whole = chooser.findChild<QAbstractButton*>("ca_subproject_whole");
  auto* second = chooser.findChild<QAbstractButton*>("ca_subproject_packages/pkg01");
  EXPECT_TRUE(whole->isChecked());
  EXPECT_FALSE(second->isChecked());

  QTest::mouseClick(second, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1u);
  // The callback receives the complete project, not just its path or row number; pkg01 is the
  // second entry.
  EXPECT_EQ(asked[0], found[1]);
  EXPECT_FALSE(second->isChecked()) << "a tap asks; the caller decides";
  EXPECT_TRUE(whole->isChecked());

  // The two row pointers fetched earlier are used again after this call, so refilling with the
  // same projects must keep those row widgets alive.
  chooser.setValues(found, 4'500, found[1].path);
  EXPECT_TRUE(second->isChecked());
  EXPECT_FALSE(whole->isChecked());
  QTest::mouseClick(whole, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 2u);
  // An empty choice stands for the whole folder, matching the nullopt that setValues takes for the
  // same selection.
  EXPECT_EQ(asked[1], std::nullopt);
}

TEST(SubprojectChooser, ATapAnsweredAtOnceWithOtherProjectsRefillsTheRows) {
  // The callback needs the chooser before its constructor has finished, so it goes through a
  // pointer that is set right afterwards and before a click can happen.
  SubprojectChooser* shown = nullptr;
  SubprojectChooser chooser([&](std::optional<Subproject> choice) { shown->setValues(packages(2), 900, choice ? choice->path : QString()); });
  shown = &chooser;
  chooser.setValues(packages(5), 4'500, std::nullopt);
  chooser.resize(480, chooser.sizeHint().height());
  chooser.show();
  // The callback calls setValues while the clicked row is still handling its click. The new list
  // has two projects, so three rows remain and pkg04, the row just clicked, must no longer be
  // found.
  QTest::mouseClick(chooser.findChild<QAbstractButton*>("ca_subproject_packages/pkg04"), Qt::LeftButton);
  EXPECT_EQ(rowsOf(chooser).size(), 3);
  EXPECT_EQ(chooser.findChild<QAbstractButton*>("ca_subproject_packages/pkg04"), nullptr);
  // Growing the list again must not bring back old state: pkg04 was the last one clicked, yet the
  // checked row has to be pkg03, the one passed in.
  chooser.setValues(packages(5), 4'500, QStringLiteral("packages/pkg03"));
  ASSERT_EQ(rowsOf(chooser).size(), 6);
  EXPECT_TRUE(chooser.findChild<QAbstractButton*>("ca_subproject_packages/pkg03")->isChecked());
  EXPECT_FALSE(chooser.findChild<QAbstractButton*>("ca_subproject_packages/pkg04")->isChecked());
}

TEST(SubprojectChooser, AssistiveToolsHearRadioChoicesInOneGroup) {
  SubprojectChooser chooser({});
  const std::vector<Subproject> found = packages(2);
  chooser.setValues(found, 3'000, found[0].path);
  chooser.resize(480, chooser.sizeHint().height());
  chooser.show();
  for (const auto& [key, chosen] : {std::pair{"ca_subproject_whole", false}, std::pair{"ca_subproject_packages/pkg00", true}}) {
    SCOPED_TRACE(key);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(chooser.findChild<QAbstractButton*>(QString::fromLatin1(key)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::RadioButton);
    EXPECT_TRUE(row->state().selectable);
    EXPECT_EQ(row->state().checked, chosen);
    EXPECT_EQ(row->state().selected, chosen);
    ASSERT_NE(row->parent(), nullptr);
    EXPECT_EQ(row->parent()->role(), QAccessible::Grouping);
    EXPECT_EQ(row->parent()->childCount(), 3) << "every choice in the one group";
  }
}

} // namespace
} // namespace corvane
