#pragma once

#include "app/frame/app_dialog.h"
#include "editor/actions/ui/node_field_actions.h"

#include <QCoroTask>
#include <QList>
#include <QPair>

#include <optional>

namespace corvane {

// "Why is this marked?": one row per mark the analysis left on a node (its sign, title and
// explanation) and the buttons that deal with them. Each button closes the dialog with its action;
// Escape closes it with none. Everything it shows is plain text: node titles come from models and
// received maps.
class AnalysisMarksDialogView : public AppDialog {
  Q_OBJECT
 public:
  explicit AnalysisMarksDialogView(const AnalysisMarksRequest& request, QWidget* parent = nullptr);

  std::optional<AnalysisMarkAction> chosen() const { return chosen_; }

 private:
  using MarkButtons = QList<QPair<QPushButton*, AnalysisMarkAction>>;
  AnalysisMarksDialogView(const AnalysisMarksRequest& request, const MarkButtons& buttons, QWidget* parent);

  std::optional<AnalysisMarkAction> chosen_;
};

// The title the dialog shows for a node whose plain text is `nodeText`.
QString analysisMarksTitle(const QString& nodeText);

// Shows the dialog over `parent` and gives the action chosen, none when it was dismissed.
QCoro::Task<std::optional<AnalysisMarkAction>> showAnalysisMarksDialog(QWidget* parent, AnalysisMarksRequest request);

} // namespace corvane
