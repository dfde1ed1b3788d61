/*
 * Finds the maps that came from a folder by comparing the root path of each stored run with the
 * folder's given and resolved paths. The matching map ids are gathered first, then each one's
 * overview is read. Such an overview is also what lensesWithoutSheet takes to tell which lenses
 * are still free.
 */
#include "analysis/runs/setup/maps_made_from_folder.h"

#include "analysis/engine/folder/project_path.h"
#include "storage/sql/statement.h"
#include "storage/store/app_database.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace corvane {

namespace {

QString normalisedPath(const QString& path) { return QDir::cleanPath(path); }

} // namespace

QList<FolderMapEntry> mapsMadeFromFolder(AppDatabase& database, const QString& path, const std::optional<QString>& resolved) {
  QStringList candidates{normalisedPath(path)};
  if (resolved) candidates << normalisedPath(*resolved);
  // The comparison is done here and not in SQL, since both sides are cleaned first and samePath
  // decides equality.
  auto isCandidate = [&](const QString& root) {
    const QString normalised = normalisedPath(root);
    for (const QString& candidate : candidates)
      if (samePath(candidate, normalised)) return true;
    return false;
  };

  QSet<QString> seen;
  QList<std::pair<QString, QString>> matched;  // map id and title, newest run first
  database.connection().forEachRow(
      QStringLiteral("SELECT r.map_id AS map_id, r.root_path AS root_path, m.title AS title FROM analysis_runs r "
                     "JOIN maps m ON m.id = r.map_id ORDER BY r.started_at_ms DESC, r.rowid DESC"),
      {}, [&](const sql::Statement& row) {
        const QString mapId = row.text(0);
        // A map is marked as seen only when a run matches. If its newest run is of another folder,
        // an older run of this one can still bring it in, at the place of that older run.
        if (seen.contains(mapId) || !isCandidate(row.text(1))) return;
        seen.insert(mapId);
        matched.append({mapId, row.text(2)});
      });

  QList<FolderMapEntry> entries;
  // The overview is read after the row loop has ended; an empty one drops the map without
  // disturbing the order of the rest.
  for (const auto& [mapId, title] : matched)
    if (std::optional<MapAnalysisOverview> overview = readMapAnalysisOverview(database, mapId))
      entries.append(FolderMapEntry{title, std::move(*overview)});
  return entries;
}

QList<AnalysisLens> lensesWithoutSheet(const MapAnalysisOverview& overview) {
  QList<AnalysisLens> free;
  for (const LensInfo& info : lensTable()) {
    const bool taken = overview.revertedOnlyLenses.contains(info.lens) ||
                       std::find(overview.lensBySheet.cbegin(), overview.lensBySheet.cend(), info.lens) != overview.lensBySheet.cend();
    if (!taken) free.append(info.lens);
  }
  return free;
}

} // namespace corvane
