/*
 * Turns a one-shot timer into a steady beat by arming it again from its own callback, with
 * `ticking_` preventing a second start while one is pending.
 */
#include "analysis/runs/setup/run_panel_ticker.h"

#include <utility>

namespace corvane {

RunPanelTicker::RunPanelTicker(Panel panel, std::unique_ptr<OneShotTimer> timer)
    : panel_(std::move(panel)), timer_(std::move(timer)) {}

RunPanelTicker::~RunPanelTicker() {
  unfollow();
  stop();
}

void RunPanelTicker::follow(AnalysisProgressNotifier* notifier) {
  if (notifier != notifier_) {
    unfollow();
    notifier_ = notifier;
    if (notifier) listener_ = notifier->addListener([this](const AnalysisProgress&) { changed(); });
  }
  sync();
}

void RunPanelTicker::unfollow() {
  // The listener captures `this`, so it must be removed before the ticker goes. A notifier
  // destroyed earlier reads as null here.
  if (notifier_ && listener_ != 0) notifier_->removeListener(listener_);
  notifier_ = nullptr;
  listener_ = 0;
}

void RunPanelTicker::sync() {
  const bool going = notifier_ && notifier_->progress().phase != AnalysisPanelPhase::ended;
  if (!going) {
    stop();
    return;
  }
  if (ticking_) return;
  ticking_ = true;
  timer_->start(kInterval, [this] { tick(); });
}

void RunPanelTicker::changed() {
  sync();
  if (panel_.rebuild) panel_.rebuild();
}

void RunPanelTicker::tick() {
  // The timer fires once per start: armed again for the next second unless the run has ended.
  ticking_ = false;
  // With `ticking_` still true, this call would return early and the beat would end.
  sync();
  if (panel_.rebuild && (!panel_.shown || panel_.shown())) panel_.rebuild();
}

void RunPanelTicker::stop() {
  if (!ticking_) return;
  ticking_ = false;
  timer_->cancel();
}

} // namespace corvane
