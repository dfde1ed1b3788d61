#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/runs/journal/run_readings.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

class AppDatabase;

// A map already made from a folder: its title and what it holds of its analyses.
struct FolderMapEntry {
  QString title;
  MapAnalysisOverview overview;
};

// The maps with a run of `path` (or of `resolved`, its real path), in the order of their newest
// such run; each map once, with its current title. A map whose runs vanished meanwhile is left
// out. Reads on the calling thread, which must own the database connection.
QList<FolderMapEntry> mapsMadeFromFolder(AppDatabase& database, const QString& path, const std::optional<QString>& resolved);

// The lenses, in lens order, that the map may still be analysed under: neither the lens of a
// sheet with a live run nor one whose sheets hold only reverted runs.
QList<AnalysisLens> lensesWithoutSheet(const MapAnalysisOverview& overview);

} // namespace corvane
