/*
 * Checks the merge review dialog in two ways: by reading its labels and buttons for several merge
 * plans, and by pressing its buttons through a DialogScript and comparing the choice that comes
 * back. The plans are filled in by hand, so no database or share file takes part. Widgets are
 * looked up by object name, and a missing line reads as a marker text, so the table of cases can
 * state absence as well as content.
 */
#include "dialog_script.h"

#include "sharing/ui/merge_review_dialog.h"
#include "support/await_task.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The number only makes the origin id distinct, as in "n-7". The row body is empty, and the same
// value serves as an addition or an update.
RowChange change(int i) {
  return RowChange{"nodes", QStringLiteral("n-%1").arg(i), ShareRow::object(), std::nullopt, false};
}

// Collects labels at any depth, hidden ones included, for texts that are looked for without an
// object name.
QStringList labelTexts(const QWidget& dialog) {
  QStringList texts;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// The marker keeps an absent label apart from one that is present but empty.
QString textOf(const QWidget& dialog, const QString& key) {
  const auto* label = dialog.findChild<QLabel*>(key);
  return label ? label->text() : QStringLiteral("(none)");
}

TEST(MergeReviewDialog, ShowsWhatThePlanWouldDo) {
  MergePlan keepsOnly;
  keepsOnly.keeps = 3;
  MergePlan manyAdditions;
  for (int i = 0; i < 120; ++i) manyAdditions.adds.push_back(change(i));
  manyAdditions.deletes.push_back(RowDeletion{"edges", "e-1", "local-e", ShareRow::object(), std::nullopt});
  MergePlan oneConflict;
  oneConflict.updates.push_back(change(1));
  oneConflict.conflicts = 1;
  oneConflict.warnings << QStringLiteral("A warning of the plan.");
  // conflicts is a plain counter, raised here without a second update. That is why this case
  // expects "2 changes" in the conflict line but still 1 in the update cell.
  MergePlan twoConflicts = oneConflict;
  twoConflicts.conflicts = 2;
  // Keeps the 120 additions and the deletion, so the "(none)" cells of its case show that a
  // refusal hides the counts, not that there was nothing to count.
  MergePlan refused = manyAdditions;
  refused.refusal = RefusalReason::senderForgotDeletions;

  struct Case {
    const char* what;
    MergePlan plan;
    QString title;
    QString add, update, del, keep;  // count cells, "(none)" when the line is absent
    QString conflicts;
    qsizetype detailLines;  // -1: no Details section
    bool offersApply;
  };
  const QString none = QStringLiteral("(none)");
  // The 51 detail lines of the second case are the first 50 of its 120 additions plus its one
  // deletion, while the count cell still gives the full 120.
  const std::vector<Case> cases{
      {"keeps only", keepsOnly, "Review changes", none, none, none, "3", none, -1, true},
      {"120 additions", manyAdditions, "Review changes", "120", none, "1", none, none, 51, true},
      {"one conflict", oneConflict, "Review changes", none, "1", none, none, "1 change edited on both sides", 1, true},
      {"two conflicts", twoConflicts, "Review changes", none, "1", none, none, "2 changes edited on both sides", 1, true},
      {"a refused plan", refused, "Cannot merge this file", none, none, none, none, none, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialog is never shown, so the texts and buttons read below must be in place once the
    // constructor returns.
    MergeReviewDialog dialog(c.plan, QStringLiteral("Trip"), {QStringLiteral("A validation note.")});
    const QStringList texts = labelTexts(dialog);
    EXPECT_TRUE(texts.contains(c.title));
    EXPECT_EQ(textOf(dialog, "share_sync_count_add"), c.add);
    EXPECT_EQ(textOf(dialog, "share_sync_count_update"), c.update);
    EXPECT_EQ(textOf(dialog, "share_sync_count_delete"), c.del);
    EXPECT_EQ(textOf(dialog, "share_sync_count_keep"), c.keep);
    EXPECT_EQ(textOf(dialog, "share_sync_conflicts"), c.conflicts);
    const auto* details = dialog.findChild<QLabel*>("share_sync_details_lines");
    EXPECT_EQ(details ? details->text().split('\n').size() : -1, c.detailLines);
    EXPECT_EQ(dialog.findChild<QPushButton*>("share_sync_apply") != nullptr, c.offersApply);
    // The separate copy and cancel are offered for every plan, the refused one included.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("share_sync_copy"));
    EXPECT_TRUE(dialog.findChild<QPushButton*>("share_sync_cancel"));
    // A refused plan must point to the separate copy and leave the validation note out.
    if (c.offersApply) {
      EXPECT_TRUE(texts.contains("Into \u201CTrip\u201D"));
      EXPECT_TRUE(texts.contains("A validation note."));
    } else {
      EXPECT_TRUE(texts.contains("Importing it as a separate copy is safe: it leaves \u201CTrip\u201D alone."));
      EXPECT_FALSE(texts.contains("A validation note."));
    }
  }

  MergeReviewDialog many(manyAdditions, QStringLiteral("Trip"), {});
  const QStringList lines = many.findChild<QLabel*>("share_sync_details_lines")->text().split('\n');
  EXPECT_EQ(lines.first(), "+ nodes  n-0");
  // Index 49 is the fiftieth and last addition listed; "n-50" to "n-119" are left out, and the
  // deletion follows directly.
  EXPECT_EQ(lines[49], "+ nodes  n-49");
  EXPECT_EQ(lines.last(), "\u2212 edges  e-1");
  EXPECT_EQ(many.findChild<QLabel*>("share_sync_line_add")->text(), "Add \u2014 new here");
}

TEST(MergeReviewDialog, EachButtonGivesItsChoiceAndClosingOtherwiseCancels) {
  MergePlan plan;
  plan.updates.push_back(change(1));
  QWidget parent;
  parent.show();
  const std::vector<std::pair<QString, SyncPreviewChoice>> buttons{{"share_sync_apply", SyncPreviewChoice::apply},
                                                                   {"share_sync_copy", SyncPreviewChoice::copy},
                                                                   {"share_sync_cancel", SyncPreviewChoice::cancel},
                                                                   {"", SyncPreviewChoice::cancel}};
  // The empty name stands for closing the window without pressing a button.
  for (const auto& [button, expected] : buttons) {
    SCOPED_TRACE(button.toStdString());
    test::DialogScript script;
    // Queued before the dialog opens, as the script's timer answers while awaitTask waits. click()
    // does nothing for a name it cannot find and a dialog is answered only once, so a misspelt
    // button name leaves the dialog open.
    script.expect("share_sync_preview", [button](QDialog& d) {
      if (button.isEmpty()) d.close();
      else test::DialogScript::click(d, button);
    });
    // Both sides are turned into text so that a mismatch names the choices.
    EXPECT_EQ(syncPreviewChoiceText(test::awaitTask(showMergeReview(&parent, {}, plan, QStringLiteral("Trip")))),
              syncPreviewChoiceText(expected));
  }
}

} // namespace
} // namespace corvane
