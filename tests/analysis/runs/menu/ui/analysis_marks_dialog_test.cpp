/*
 * Checks the dialog that lists what the analysis marked on a node and offers actions on it. Two
 * tests build the view directly and read its buttons and labels, while the last one shows it over
 * a window, presses a button or Escape, and awaits the answer. The marks decide which actions are
 * offered, and the node's text gives the title. That text and the mark details may contain markup,
 * which has to appear as plain characters.
 */
#include "analysis/runs/menu/ui/analysis_marks_dialog.h"

#include "support/await_task.h"
#include "support/markup_leaks.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace corvane::test {
namespace {

AnalysisMark markOf(AnalysisMarkKind kind) {
  switch (kind) {
    case AnalysisMarkKind::stale: return {kind, QStringLiteral("cvx.analysisStale"), QStringLiteral("No longer found"), QStringLiteral("Kept.")};
    case AnalysisMarkKind::incomplete:
      return {kind, QStringLiteral("cvx.analysisIncomplete"), QStringLiteral("Gave up"), QStringLiteral("Timed out.")};
    case AnalysisMarkKind::truncated:
      return {kind, QStringLiteral("cvx.analysisTruncated"), QStringLiteral("Holds more"), QStringLiteral("Left out.")};
  }
  // Reached for a value that none of the cases above takes; the mark is then empty.
  return {};
}

QList<AnalysisMark> marksOf(QList<AnalysisMarkKind> kinds) {
  QList<AnalysisMark> marks;
  for (AnalysisMarkKind kind : kinds) marks.append(markOf(kind));
  return marks;
}

// The buttons' object names and texts in their order.
QStringList buttonsOf(const AnalysisMarksDialogView& dialog) {
  QStringList shown;
  // The name prefix leaves out buttons that don't belong to the marks. Names and texts are joined,
  // so one comparison covers which buttons there are, their wording and their order.
  for (const QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->objectName().startsWith(QStringLiteral("analysis-marks-")))
      shown.append(button->objectName() + QStringLiteral(" ") + button->text());
  return shown;
}

using K = AnalysisMarkKind;

// Delete needs a stale mark, and extend needs both readiness and a mark that is not stale. Clear
// is there in each case, worded in the singular for one mark and in the plural for more.
TEST(AnalysisMarksDialog, ButtonsFollowTheMarksAndWhetherExtendingIsReady) {
  struct Case {
    QList<K> kinds;
    bool canExtend;
    QStringList buttons;
  };
  const QString remove = QStringLiteral("analysis-marks-delete Delete node");
  const QString clearOne = QStringLiteral("analysis-marks-clear Clear mark");
  const QString clearAll = QStringLiteral("analysis-marks-clear Clear marks");
  const QString extend = QStringLiteral("analysis-marks-extend Extend from code");
  const QList<Case> cases{
      // Only stale: never extend, even when it is ready.
      {{K::stale}, true, {remove, clearOne}},
      {{K::incomplete}, true, {clearOne, extend}},
      {{K::incomplete}, false, {clearOne}},
      {{K::stale, K::incomplete, K::truncated}, true, {remove, clearAll, extend}},
      {{K::stale, K::truncated}, false, {remove, clearAll}},
      {{K::incomplete, K::truncated}, true, {clearAll, extend}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons.join(QStringLiteral(", ")).toStdString());
    const AnalysisMarksDialogView dialog({c.canExtend, marksOf(c.kinds), QStringLiteral("Parser")});
    EXPECT_EQ(buttonsOf(dialog), c.buttons);
    // One title label per mark, so three kinds must give three labels.
    EXPECT_EQ(dialog.findChildren<QLabel*>(QStringLiteral("analysis-mark-title")).size(), c.kinds.size());
  }
}

TEST(AnalysisMarksDialog, TheTitleIsTheNodesTextOrAFallbackAndShowsMarkupAsText) {
  // Surrounding whitespace is trimmed first, so a text of three spaces counts as empty and gets
  // the fallback.
  EXPECT_EQ(analysisMarksTitle(QStringLiteral("  Parser \n")), QStringLiteral("Parser"));
  EXPECT_EQ(analysisMarksTitle(QStringLiteral("   ")), QStringLiteral("Marked by the analysis"));

  const QString bold = QStringLiteral("<b>Parser</b>");
  AnalysisMark mark = markOf(K::incomplete);
  mark.detail = QStringLiteral("<i>from a model</i>");
  const AnalysisMarksDialogView dialog({false, {mark}, bold});
  const auto* title = dialog.findChild<QLabel*>(QStringLiteral("dialog_title"));
  ASSERT_NE(title, nullptr);
  // A label returns the same text whether it draws it as markup or as characters, so this check
  // alone can't tell the two apart; the leak check that follows covers that.
  EXPECT_EQ(title->text(), bold);
  EXPECT_EQ(markupLeaks({bold, mark.detail}), QStringList());
}

TEST(AnalysisMarksDialog, EachButtonClosesWithItsActionAndEscapeWithNone) {
  // The empty key stands for pressing Escape, which closes the dialog without an action.
  const QList<QPair<QString, std::optional<AnalysisMarkAction>>> cases{
      {QStringLiteral("analysis-marks-delete"), AnalysisMarkAction::deleteNode},
      {QStringLiteral("analysis-marks-clear"), AnalysisMarkAction::clear},
      {QStringLiteral("analysis-marks-extend"), AnalysisMarkAction::extendFromCode},
      {QString(), std::nullopt},
  };
  QWidget window;
  window.resize(800, 600);
  window.show();
  for (const auto& [key, expected] : cases) {
    SCOPED_TRACE(key.toStdString());
    // The call starts the dialog and hands back a task; its result arrives after the click, so it
    // is kept and awaited further down. A stale and an incomplete mark, with extending ready, make
    // the three buttons exist in each round.
    QCoro::Task<std::optional<AnalysisMarkAction>> showing =
        showAnalysisMarksDialog(&window, {true, marksOf({K::stale, K::incomplete}), QStringLiteral("Parser")});
    AnalysisMarksDialogView* dialog = nullptr;
    // The lambda sets `dialog` on each try, and waiting until it is visible ensures that the click
    // or key reaches a shown widget.
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<AnalysisMarksDialogView*>()) && dialog->isVisible(); }));
    if (key.isEmpty())
      QTest::keyClick(dialog, Qt::Key_Escape);
    else
      QTest::mouseClick(dialog->findChild<QPushButton*>(key), Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(showing)), expected);
    // The window is shared by the rounds, so the old dialog must be gone before the next one
    // starts, or findChild could return it instead of the new one.
    ASSERT_TRUE(waitUntil([&] { return !window.findChild<AnalysisMarksDialogView*>(); }));
  }
}

} // namespace
} // namespace corvane::test
