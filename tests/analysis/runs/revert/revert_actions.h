#pragma once

#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/analysis_providers.h"

#include <memory>

namespace corvane::test {

// The services of the analysis actions over a test's store, histories and held engine; a test adds what
// else its actions reach.
inline AnalysisActionServices actionServicesOver(AppDatabase& store, UndoHistories& histories, CurrentAnalysis& current,
                                                 RunSummaryProvider& summaries, MapDocumentProvider& documents) {
  AnalysisActionServices services;
  services.database = &store;
  services.histories = &histories;
  services.current = &current;
  services.runSummaries = &summaries;
  services.documents = &documents;
  return services;
}

// The analysis actions a revert goes through.
inline std::unique_ptr<AnalysisActions> revertActions(AppDatabase& store, UndoHistories& histories, CurrentAnalysis& current,
                                                      RunSummaryProvider& summaries, MapDocumentProvider& documents) {
  return std::make_unique<AnalysisActions>(actionServicesOver(store, histories, current, summaries, documents));
}

} // namespace corvane::test
