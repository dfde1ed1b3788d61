#pragma once

#include "analysis/runs/journal/run_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

class AppDatabase;

// The runs a new run of a sheet may build on: at most five of the map's runs on that sheet, newest
// first, each with its nodes, leaving out reverted runs and `leftOut`; a run deleted while they
// are read is passed over.
QList<AnalysisRunSnapshot> earlierRunsOfSheet(AppDatabase& database, const QString& mapId, const QString& sheetId,
                                              const std::optional<QString>& leftOut = std::nullopt);

} // namespace corvane
