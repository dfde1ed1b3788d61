/*
 * Maps each analysis depth to its label and to a level count from 1 to 3; a value outside the
 * enumerators gives an empty label and one level.
 */
#include "analysis/engine/run/run_outcome.h"

namespace corvane {

QString depthLabel(AnalysisDepth depth) {
  switch (depth) {
    case AnalysisDepth::overview: return QStringLiteral("Overview");
    case AnalysisDepth::standard: return QStringLiteral("Standard");
    case AnalysisDepth::deep: return QStringLiteral("Deep");
  }
  return {};
}

int depthLevels(AnalysisDepth depth) {
  switch (depth) {
    case AnalysisDepth::overview: return 1;
    case AnalysisDepth::standard: return 2;
    case AnalysisDepth::deep: return 3;
  }
  return 1;
}

} // namespace corvane
