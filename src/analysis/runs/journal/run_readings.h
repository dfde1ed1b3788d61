#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/runs/journal/run_records.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

namespace corvane {

class AppDatabase;
class CurrentAnalysis;

// How a map's latest run stands, for the run panel and the banner.
struct AnalysisRunSummary {
  AnalysisRun run;
  AnalysisRunStanding standing = AnalysisRunStanding::interrupted;
  int nodeCount = 0;
  int openNodeCount = 0;
  bool bannerDismissed = false;
};

// What a map holds of its analyses.
struct MapAnalysisOverview {
  QString mapId;
  AnalysisRun latestRun;
  // Sheets with a run that is not reverted, and the lens of their newest run.
  QHash<QString, AnalysisLens> lensBySheet;
  // The keys of lensBySheet in the map's sheet order.
  QStringList liveSheets;
  // Lenses whose sheets hold only reverted runs, and that no sheet above has.
  std::set<AnalysisLens> revertedOnlyLenses;
  int staleNodeCount = 0;
};

// The labels of the lenses the map's live sheets were analysed under, in sheet order, each once.
QStringList analysedLensLabels(const MapAnalysisOverview& overview);

// The summary of the latest run on the sheet (else of the map), or none when the map has no run
// or it vanished meanwhile. A running run that the held engine does not run is interrupted.
std::optional<AnalysisRunSummary> readRunSummary(AppDatabase& database, const CurrentAnalysis& current, const QString& mapId,
                                                 const std::optional<QString>& sheetId);
// None when the map has no run.
std::optional<MapAnalysisOverview> readMapAnalysisOverview(AppDatabase& database, const QString& mapId);
// Sheet id to the analysis nodes marked stale; rows whose attributes do not decode are skipped.
QHash<QString, QSet<QString>> readStaleMarks(AppDatabase& database, const QString& mapId);

} // namespace corvane
