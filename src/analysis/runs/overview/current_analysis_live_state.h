#pragma once

#include "view/canvas/analysis_live_state.h"

namespace corvane {

class CurrentAnalysis;

// The canvas's view of the application's held analysis engine: its map and sheet, whether its
// session has started and not ended, and whether it is closing. Signals a change whenever the
// holder takes or drops an engine or the held session starts or ends.
class CurrentAnalysisLiveState : public AnalysisLiveState {
  Q_OBJECT

 public:
  explicit CurrentAnalysisLiveState(const CurrentAnalysis& current, QObject* parent = nullptr);

  AnalysisRunStatus status() const override;

 private:
  const CurrentAnalysis& current_;
};

} // namespace corvane
