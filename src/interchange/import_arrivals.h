#pragma once

#include "interchange/import_reading.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

class AppDatabase;
class UndoHistories;

// How a map read from the files stands to the stored map of its id.
enum class MapArrival { add, upToDate, fileNewer, hereNewer, incomplete };

struct ArrivalEntry {
  ReadMap readMap;
  MapArrival arrival = MapArrival::add;
  std::optional<QDateTime> storedModifiedAt;
};

// One entry per map, in order; copies modified in the same second are up to date.
QList<ArrivalEntry> compareWithStoredMaps(AppDatabase& database, const QList<ReadMap>& maps);

// What writing the entries did.
struct ImportCounts {
  int added = 0;
  int updated = 0;
  int kept = 0;
  int upToDate = 0;
};

// Writes the entries one by one, each add or replace in its own transaction: new maps are
// added, the maps in `useFile` replaced by the file's copy (replaceStoredMap), the others kept.
// A failing write throws; what was written before it stays.
ImportCounts writeImportEntries(UndoHistories& histories, const QList<ArrivalEntry>& entries, const QSet<QString>& useFile);

// The message bar line that sums up an import; empty when there is nothing to say.
QString importSummary(const ImportCounts& counts, const QList<FailedImportFile>& failed, const QStringList& chosenNames,
                      const QList<ArrivalEntry>& entries);

} // namespace corvane
