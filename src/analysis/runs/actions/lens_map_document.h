#pragma once

#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/runs/journal/run_records.h"
#include "model/map_document.h"

#include <QDateTime>
#include <QSet>
#include <QString>

namespace corvane {

class AppDatabase;

// The map a new analysis starts from, built in memory: titled with the project's name and the
// lens label, branch colours on, one sheet named for the lens and its root node, which names the
// project and carries the run's key, id and start as reserved attributes.
struct LensMapParts {
  AnalysisLens lens;
  QString mapId;
  QDateTime time;
  QString projectName;
  QString rootNodeId;
  QString rootKey = QStringLiteral("root");
  QString runId;
  QString sheetId;
};
MapDocument buildLensMapDocument(const LensMapParts& parts);

// Whether the run analysed `lens` into one of the map's present sheets.
bool runCoversLens(const AnalysisRun& run, AnalysisLens lens, const QSet<QString>& sheetIds);

// Why a lens the map already has a sheet for is not offered again.
QString lensTakenNote(AnalysisLens lens);

// Inserts a new lens sheet into an existing map as a revision-stamped write.
void createLensSheet(AppDatabase& database, const MapSheet& sheet);

} // namespace corvane
