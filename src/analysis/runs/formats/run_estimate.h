#pragma once

#include "analysis/engine/run/run_outcome.h"
#include "analysis/engine/setup/analysis_budget.h"

#include <QString>

#include <optional>

namespace corvane {

// The sentence the set-up shows before a run: how large the map may grow and how long the run may
// take, from the depth, its limits, the model's stored pace and the number of source files.
struct RunEstimate {
  QString sentence;
  bool operator==(const RunEstimate&) const = default;
};

// `paceSeconds` is the stored seconds per model request, none when this model was never timed
// here; a pace that is not a finite number above 0 counts as none. A negative count of files
// counts as none.
RunEstimate estimateRun(AnalysisDepth depth, const AnalysisLimits& limits, std::optional<double> paceSeconds, qint64 files);

// The number of components between the low and the high node totals, each rounded: "1 component",
// "20–110 components".
QString formatComponentRange(qint64 lowNodes, qint64 highNodes);
// The time between two durations in milliseconds, in the coarsest words that fit: "about a
// minute", "4–20 minutes", "15 minutes to 1.5 hours", "over an hour (2–3 hours)", "over a day".
QString formatDurationRange(qint64 lowMs, qint64 highMs);

} // namespace corvane
