#pragma once

#include "analysis/runs/status/analysis_status_area_state.h"
#include "analysis/runs/status/status_area_choice.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace corvane {

class AnalysisActions;
class CancelToken;

// The canvas page of a map's sheet with, below it, at most one analysis card: the run panel while
// the application holds an engine of this map, else the banner of a run of the sheet that
// stopped short, else the starting card while an action of the map prepares. Every control only
// calls the analysis actions; one action of the area runs at a time.
class AnalysisStatusArea : public QWidget {
  Q_OBJECT

 public:
  AnalysisStatusArea(AnalysisActions& actions, QString mapId, QString sheetId, QWidget* canvasPage, QWidget* parent = nullptr);
  ~AnalysisStatusArea() override;

  const AnalysisStatusAreaState& state() const { return state_; }
  StatusAreaShows shows() const { return shows_; }
  // Reads everything it shows again.
  void rebuild();

 private:
  void watchStopToken();
  void showCard(QWidget* card);
  void showRunPanel();
  void showBanner(const AnalysisRunSummary& summary);
  void showStartingCard();
  // The actions of the controls.
  void resume(std::optional<QString> sheetId);
  void revert(std::optional<QString> sheetId);
  void relocate(std::optional<QString> sheetId);
  void stopAction();
  void dismissPanel();
  std::optional<QString> runSheet(const std::optional<QString>& sheetId) const;

  AnalysisActions& actions_;
  QString sheetId_;
  AnalysisStatusAreaState state_;
  QVBoxLayout* column_;
  QPointer<QWidget> card_;
  StatusAreaShows shows_ = StatusAreaShows::nothing;
  QString cardRunId_;
  std::weak_ptr<CancelToken> watchedToken_;
  QMetaObject::Connection tokenWatch_;
};

} // namespace corvane
