#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "app/frame/app_dialog.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace corvane {

// "Analyse another lens": one row per lens offered, in lens order; a tap on a row closes the
// dialog with that lens, "Cancel" and Escape close it with none.
class LensPickerDialog : public AppDialog {
  Q_OBJECT
 public:
  LensPickerDialog(QList<AnalysisLens> lenses, const QString& folderName, QWidget* parent = nullptr);

  // The object name of the row of `lens`.
  static QString rowKey(AnalysisLens lens);
  std::optional<AnalysisLens> picked() const { return picked_; }

 private:
  LensPickerDialog(QList<AnalysisLens> lenses, const QString& folderName, QPushButton* cancel, QWidget* parent);

  std::optional<AnalysisLens> picked_;
};

// The lens to add to a map whose folder is `folderName`: none at once, without a dialog, when no
// lens is left to offer; else the lens picked, or none when the dialog was cancelled.
QCoro::Task<std::optional<AnalysisLens>> pickAnotherLens(QWidget* parent, QList<AnalysisLens> lenses, QString folderName);

} // namespace corvane
