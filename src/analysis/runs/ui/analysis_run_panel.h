#pragma once

#include "analysis/runs/setup/run_panel_ticker.h"
#include "analysis/runs/status/run_panel_lines.h"
#include "analysis/runs/ui/status_card.h"

#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvane {

class ClampedText;
class HeldAnalysisEngine;
class ProgressCircle;

// The live panel of the run the application holds for this map: what the run does now, how far
// it got, and Stop, Skip or the buttons of its end. It follows the engine's progress notifier;
// however many changes one frame brings, it rebuilds once, and once a second while the run goes.
// Going away, it leaves the rest of the search indexing out.
class AnalysisRunPanel : public StatusCard {
  Q_OBJECT

 public:
  // Empty ones are not offered: Resume and Revert while the area is busy, Stop while the map's
  // action holds no live stop token.
  struct Actions {
    std::function<void()> onClose;
    std::function<void()> onResume;
    std::function<void()> onRevert;
    std::function<void()> onStop;
  };

  explicit AnalysisRunPanel(QWidget* parent = nullptr);
  ~AnalysisRunPanel() override;

  // Follows `engine`'s notifier; rebuilds at once.
  void setInputs(HeldAnalysisEngine* engine, AnalysisProgressNotifier* notifier, Actions actions, std::optional<QString> message);
  // Rebuilds now; the notifier's changes wait for the next turn of the event loop.
  void rebuild();
  int rebuildCount() const { return rebuilds_; }
  const RunPanelLines& lines() const { return lines_; }

 protected:
  // Narrow and wide screens show the buttons differently; below 560 the card narrows with them.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleRebuild();
  void applyLines();

  QPointer<HeldAnalysisEngine> engine_;
  QPointer<AnalysisProgressNotifier> notifier_;
  Actions actions_;
  std::optional<QString> message_;
  RunPanelTicker ticker_;
  RunPanelLines lines_;
  bool rebuildPending_ = false;
  int rebuilds_ = 0;

  ProgressCircle* spinner_;
  QLabel* mark_;
  ClampedText* headline_;
  ClampedText* secondLine_;
  QLabel* counter_;
  QProgressBar* bar_;
  QPushButton* skip_;
  QPushButton* stop_;
  QPushButton* resume_;
  QPushButton* revert_;
  QPushButton* dismiss_;
};

} // namespace corvane
