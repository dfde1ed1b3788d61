/*
 * Checks the preview of a revert at three levels: the sentences made from a plan, the labels and
 * buttons of the dialog, and the answer confirmRevert gives for each way of closing it. Plans come
 * from revertPreview, so only the counts and reasons matter and no database is needed. The confirm
 * tests start the coroutine over a parent window, pump events until the dialog can be found under
 * it, act on it and pump again to collect the answer.
 */
#include "analysis/runs/revert/revert_preview_texts.h"
#include "analysis/runs/revert/ui/revert_preview_dialog.h"
#include "revert_previews.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// One plan by its counts, and the sentences expected of it. An empty `lens` leaves the lens name
// out of the sentence, and an empty `keeps` means there is no keeps sentence at all, not a blank
// one.
struct TextCase {
  int removed;
  int edited;
  int holding;
  std::optional<AnalysisLens> lens;
  QString removes;
  std::optional<QString> keeps;
};

TEST(RevertPreviewTexts, SayWhatIsRemovedAndWhatIsKept) {
  const QList<TextCase> cases{
      {12, 0, 0, AnalysisLens::architecture, "Removes 12 nodes the Architecture analysis of shop added, with what was written on them.",
       std::nullopt},
      {0, 0, 0, std::nullopt, "Nothing the analysis of shop added is left to remove.", std::nullopt},
      {1, 1, 0, std::nullopt, "Removes 1 node the analysis of shop added, with what was written on them.",
       "Keeps 1 node you changed. It becomes an ordinary node of the map."},
      {3, 2, 1, AnalysisLens::datamodel, "Removes 3 nodes the Data model analysis of shop added, with what was written on them.",
       "Keeps 2 nodes you changed and 1 node that holds nodes that stay. They become ordinary nodes of the map."},
      {0, 0, 2, std::nullopt, "Nothing the analysis of shop added is left to remove.",
       "Keeps 2 nodes that hold nodes that stay. They become ordinary nodes of the map."},
  };
  for (const TextCase& c : cases) {
    // For the row 3, 2, 1 the plan removes 3 nodes and keeps e0 and e1 as edited and h0 as
    // holding, so the text counts 2 and 1 and turns to the plural "They become".
    const RevertPlan plan = revertPreview(c.removed, c.edited, c.holding);
    EXPECT_EQ(revertRemovesText(plan, c.lens), c.removes);
    EXPECT_EQ(revertKeepsText(plan), c.keeps) << c.removes.toStdString();
  }
}

QCoro::Task<> recordAnswer(QCoro::Task<bool> confirming, std::optional<bool>* result) {
  const bool confirmed = co_await confirming;
  *result = confirmed;
}

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class RevertPreviewDialogTest : public ::testing::Test {
 protected:
  // Looked up afresh on each call, because a dialog is deleted once answered and a kept pointer
  // would dangle.
  RevertPreviewDialog* shown() { return window.findChild<RevertPreviewDialog*>(); }
  // Opens the preview over the window and answers it with `answer`; what confirmRevert gave.
  std::optional<bool> answered(const RevertPlan& plan, const std::function<void(RevertPreviewDialog&)>& answer) {
    // Stays empty if confirmRevert never finishes. An empty optional is not equal to false, so a
    // hanging dialog cannot pass for a cancelled one.
    std::optional<bool> result;
    QCoro::Task<> recording = recordAnswer(confirmRevert(&window, plan, std::nullopt), &result);
    settle();
    EXPECT_NE(shown(), nullptr);
    if (!shown()) return std::nullopt;
    answer(*shown());
    settle();
    return result;
  }

  QWidget window;
};

TEST_F(RevertPreviewDialogTest, ShowsTheRemovesLineTheKeepsLineOnlyWhenSomethingStaysAndTheUndoNote) {
  RevertPreviewDialog withKeeps(revertPreview(4, 1, 0), AnalysisLens::features);
  EXPECT_EQ(withKeeps.findChild<QLabel*>("ca_revert_removes")->text(),
            "Removes 4 nodes the Features analysis of shop added, with what was written on them.");
  EXPECT_EQ(withKeeps.findChild<QLabel*>("ca_revert_keeps")->text(), "Keeps 1 node you changed. It becomes an ordinary node of the map.");

  RevertPreviewDialog removesOnly(revertPreview(4, 0, 0), std::nullopt);
  // The label must be missing altogether; an empty or hidden one would still be found.
  EXPECT_EQ(removesOnly.findChild<QLabel*>("ca_revert_keeps"), nullptr);
  QStringList texts;
  for (const QLabel* label : removesOnly.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Revert this analysis?"));
  EXPECT_TRUE(texts.contains("You can undo this."));
  EXPECT_EQ(removesOnly.findChild<QPushButton*>("ca_revert_cancel")->text(), "Cancel");
  EXPECT_EQ(removesOnly.findChild<QPushButton*>("ca_revert_confirm")->text(), "Revert");
}

TEST_F(RevertPreviewDialogTest, OnlyRevertConfirmsEveryOtherWayOutIsCancel) {
  const RevertPlan plan = revertPreview(2, 0, 0);
  EXPECT_EQ(answered(plan, [](RevertPreviewDialog& d) { d.findChild<QPushButton*>("ca_revert_confirm")->click(); }), true);
  EXPECT_EQ(answered(plan, [](RevertPreviewDialog& d) { d.findChild<QPushButton*>("ca_revert_cancel")->click(); }), false);
  EXPECT_EQ(answered(plan,
                     [](RevertPreviewDialog& d) {
                       // sendEvent delivers at once and does not take ownership, so the event can
                       // live on the stack.
                       QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                       QApplication::sendEvent(&d, &escape);
                     }),
            false);
  EXPECT_EQ(answered(plan, [](RevertPreviewDialog& d) { d.close(); }), false);
  // Enter alone goes to Cancel.
  EXPECT_EQ(answered(plan,
                     [](RevertPreviewDialog& d) {
                       // Sent to the dialog itself and not to a button, so the dialog's own
                       // handling of the key decides the answer.
                       QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                       QApplication::sendEvent(&d, &enter);
                     }),
            false);
  EXPECT_EQ(shown(), nullptr) << "every answered dialog is gone";
}

} // namespace
} // namespace corvane::test
