/*
 * Filters the map's runs in the order the journal lists them and reads full snapshots only for
 * those that pass, stopping at five.
 */
#include "analysis/runs/journal/earlier_runs_of_sheet.h"

#include "analysis/runs/journal/analysis_journal.h"

namespace corvane {

QList<AnalysisRunSnapshot> earlierRunsOfSheet(AppDatabase& database, const QString& mapId, const QString& sheetId,
                                              const std::optional<QString>& leftOut) {
  constexpr qsizetype kMostRuns = 5;
  AnalysisJournal journal(database);
  QList<AnalysisRunSnapshot> kept;
  for (const AnalysisRun& run : journal.runsOfMap(mapId)) {
    if (run.sheetId != sheetId || run.id == leftOut || !isNotReverted(run)) continue;
    if (std::optional<AnalysisRunSnapshot> snapshot = journal.readRun(run.id)) kept << std::move(*snapshot);
    // Counts snapshots rather than runs tried, so a run whose read gives nothing takes none of the
    // five places.
    if (kept.size() == kMostRuns) break;
  }
  return kept;
}

} // namespace corvane
