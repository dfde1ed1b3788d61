#pragma once

#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/analysis_providers.h"

#include <memory>

namespace corvane::test {

// The analysis actions a revert goes through, over a test's store, histories and held engine.
inline std::unique_ptr<AnalysisActions> revertActions(AppDatabase& store, UndoHistories& histories, CurrentAnalysis& current,
                                                      RunSummaryProvider& summaries, MapDocumentProvider& documents) {
  AnalysisActionServices services;
  services.database = &store;
  services.histories = &histories;
  services.current = &current;
  services.runSummaries = &summaries;
  services.documents = &documents;
  return std::make_unique<AnalysisActions>(services);
}

} // namespace corvane::test
