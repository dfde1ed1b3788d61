#pragma once

#include "analysis/engine/setup/analysis_model_row.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace corvane {

class ToneLabel;

// "Model" and the model the analysis will use, its note, the status while it is waited for
// (muted) or what stands in the way (error colour), read out when it changes; then one button
// per action of the state, wrapped 8 px apart, none when it has no action. A button calls
// `onAction` with its action; the row itself holds nothing.
class AnalysisModelRow : public QWidget {
  Q_OBJECT
 public:
  explicit AnalysisModelRow(std::function<void(AnalysisModelAction)> onAction, QWidget* parent = nullptr);

  void setState(const AnalysisModelRowState& state);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void placeButtons();

  std::function<void(AnalysisModelAction)> onAction_;
  ToneLabel* model_ = nullptr;
  ToneLabel* note_ = nullptr;
  ToneLabel* status_ = nullptr;
  QWidget* actions_ = nullptr;
  QMap<AnalysisModelAction, QPushButton*> buttons_;
  QList<AnalysisModelAction> shownActions_;
  std::optional<QString> shownLabel_;
  bool stateShown_ = false;
};

} // namespace corvane
