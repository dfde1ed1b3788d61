#pragma once

#include "analysis/runs/journal/run_readings.h"

#include <QString>

namespace corvane {

struct RunBannerLines {
  QString headline;
  QString detail;
  QString resumeTooltip;
};

// The banner of a run that stopped short, named by the last segment of its project folder.
RunBannerLines runBannerLines(const AnalysisRunSummary& summary);

} // namespace corvane
