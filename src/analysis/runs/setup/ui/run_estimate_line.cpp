/*
 * Shows the estimate's sentence as a muted label and leaves it untouched when the same sentence
 * comes again.
 */
#include "analysis/runs/setup/ui/run_estimate_line.h"

namespace corvane {

RunEstimateLine::RunEstimateLine(QWidget* parent) : ToneLabel({}, QStringLiteral("ca_budget_summary"), Tone::muted, parent) {}

bool RunEstimateLine::setEstimate(const RunEstimate& estimate) {
  if (estimate.sentence == text()) return false;
  setText(estimate.sentence);
  return true;
}

} // namespace corvane
