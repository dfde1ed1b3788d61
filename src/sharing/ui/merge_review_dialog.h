#pragma once

#include "app/frame/app_dialog.h"
#include "sharing/merge_plan.h"

#include <QCoroTask>
#include <QStringList>

namespace corvane {

enum class SyncPreviewChoice { apply, copy, cancel };

QString syncPreviewChoiceText(SyncPreviewChoice choice);

// What a received file would change, before anything beyond plain additions is written: the
// counts, the conflicts, the warnings and validation notes and the first rows of each kind. A
// refused plan is explained instead and offers only the separate copy.
class MergeReviewDialog : public AppDialog {
  Q_OBJECT
 public:
  MergeReviewDialog(const MergePlan& plan, const QString& title, const QStringList& notes, QWidget* parent = nullptr);

  // Cancel until a button chose otherwise.
  SyncPreviewChoice choice() const { return choice_; }

 private:
  SyncPreviewChoice choice_ = SyncPreviewChoice::cancel;
};

// Opens the review modally; a dialog closed without a button counts as cancel.
QCoro::Task<SyncPreviewChoice> showMergeReview(QWidget* parent, QStringList notes, const MergePlan& plan, QString title);

} // namespace corvane
