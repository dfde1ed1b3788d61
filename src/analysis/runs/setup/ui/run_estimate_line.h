#pragma once

#include "analysis/runs/formats/run_estimate.h"
#include "analysis/runs/setup/ui/tone_label.h"

namespace corvane {

// The set-up's sentence on how large the map may grow and how long the run may take.
class RunEstimateLine : public ToneLabel {
  Q_OBJECT
 public:
  explicit RunEstimateLine(QWidget* parent = nullptr);

  // Whether the sentence changed, so the caller can have it read out.
  bool setEstimate(const RunEstimate& estimate);
};

} // namespace corvane
