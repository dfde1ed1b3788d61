#pragma once

#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/journal/run_readings.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace corvane {

class AppDatabase;
class CurrentAnalysis;

// What the map info's analysis section is made of.
struct AnalysisInfo {
  MapAnalysisOverview overview;
  // The map's latest run summary, when it could be read.
  std::optional<AnalysisRunSummary> summary;
  // The folders the newest run did not reach.
  QList<UnexploredFolderEntry> unreached;
};

// The section's lines; an absent one is not shown.
struct AnalysisInfoLines {
  QString folder;
  QString lenses;
  QString model;
  QString lastRun;
  std::optional<QString> nodes;
  std::optional<QString> stale;
  std::optional<QString> unreached;
};

// The folder as its own name or, with `showFullPath`, in full.
AnalysisInfoLines analysisInfoLines(const AnalysisInfo& info, bool showFullPath, const QLocale& locale = QLocale());

// "Not reached: " and the first three folders with their file counts, " and n more" for the
// others, "."; none without folders.
std::optional<QString> unreachedFoldersLine(const QList<UnexploredFolderEntry>& folders);

// How a run stands, as the map info says it: "going now", "stopped at the read limit", ….
QString runStandingText(AnalysisRunStanding standing, std::optional<AnalysisStopReason> stopReason);

// The info of `mapId`, none when it has no analysis. The unreached folders come from the held
// engine's outcome while the engine belongs to the map, else from the newest run's journal.
std::optional<AnalysisInfo> readAnalysisInfo(AppDatabase& database, const CurrentAnalysis& current,
                                             const std::optional<MapAnalysisOverview>& overview,
                                             const std::optional<AnalysisRunSummary>& summary);

} // namespace corvane
