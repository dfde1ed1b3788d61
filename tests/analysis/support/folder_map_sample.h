#pragma once

#include "analysis/runs/setup/maps_made_from_folder.h"

namespace corvane::testing {

// A map made from a folder as the set-up lists it: "Shop platform" (m1), one live architecture
// sheet, its newest run started on 20 Nov 2026.
inline FolderMapEntry shopPlatformMap() {
  FolderMapEntry map;
  map.title = QStringLiteral("Shop platform");
  map.overview.mapId = QStringLiteral("m1");
  map.overview.latestRun.startedAt = QDateTime(QDate(2026, 11, 20), QTime(14, 5));
  map.overview.lensBySheet.insert(QStringLiteral("s1"), AnalysisLens::architecture);
  map.overview.liveSheets = {QStringLiteral("s1")};
  return map;
}

} // namespace corvane::testing
