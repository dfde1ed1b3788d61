#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/runs/revert/revert_plan.h"
#include "app/frame/app_dialog.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace corvane {

// "Revert this analysis?": what the revert of one run removes and keeps. Accepted only through
// Revert; Cancel, Escape and closing the window all reject.
class RevertPreviewDialog : public AppDialog {
  Q_OBJECT

 public:
  RevertPreviewDialog(const RevertPlan& preview, const std::optional<AnalysisLens>& lens, QWidget* parent = nullptr);
};

// Shows the preview over `parent`: true only when the user chose Revert.
QCoro::Task<bool> confirmRevert(QWidget* parent, RevertPlan preview, std::optional<AnalysisLens> lens);

} // namespace corvane
