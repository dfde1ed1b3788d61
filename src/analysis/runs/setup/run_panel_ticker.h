#pragma once

#include "analysis/engine/run/analysis_progress.h"
#include "analysis/engine/run/map_refresh_throttle.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace corvane {

// Keeps a run panel's elapsed time moving: while the run it follows has not ended, one timer
// fires every second and the panel rebuilds, if it is shown; once the run has ended the timer is
// gone. Every change of the progress re-syncs the timer and rebuilds the panel.
class RunPanelTicker {
 public:
  static constexpr std::chrono::milliseconds kInterval{1000};

  struct Panel {
    std::function<void()> rebuild;
    std::function<bool()> shown;
  };

  RunPanelTicker(Panel panel, std::unique_ptr<OneShotTimer> timer = makeOneShotTimer());
  ~RunPanelTicker();
  RunPanelTicker(const RunPanelTicker&) = delete;
  RunPanelTicker& operator=(const RunPanelTicker&) = delete;

  // Follows `notifier` (none: nothing) instead of the one before, and re-syncs.
  void follow(AnalysisProgressNotifier* notifier);
  // Starts the timer while the run goes on and none runs; drops it once the run has ended. The
  // panel calls it too when it is rebuilt with new inputs.
  void sync();
  bool ticking() const { return ticking_; }

 private:
  void changed();
  void tick();
  void stop();
  void unfollow();

  Panel panel_;
  std::unique_ptr<OneShotTimer> timer_;
  QPointer<AnalysisProgressNotifier> notifier_;
  int listener_ = 0;
  bool ticking_ = false;
};

} // namespace corvane
