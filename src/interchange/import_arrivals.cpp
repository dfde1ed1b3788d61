/*
 * Compares the maps read from files with the stored ones, writes those that are wanted and words
 * the result. The comparison only reads; its entries, with the ids for which the file's copy was
 * chosen, go to the writing step, and the counts from there go with the same entries into the
 * summary. Writing relies on the arrival found earlier and does not look again, so the entries
 * must still match the database by then.
 */
#include "interchange/import_arrivals.h"

#include "interchange/map_replacement.h"
#include "model/commands/undo_histories.h"

#include "storage/schema/row_records.h"
#include "storage/sql/connection.h"
#include "storage/store/app_database.h"

namespace corvane {

namespace {

// Drops the milliseconds, so times of 5100 ms and 5900 ms both count as second 5 and compare as
// equal.
qint64 wholeSeconds(const QDateTime& time) { return time.toMSecsSinceEpoch() / 1000; }

QString mapCount(int count) { return count == 1 ? QStringLiteral("1 map") : QStringLiteral("%1 maps").arg(count); }

QString quoted(const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); }

} // namespace

QList<ArrivalEntry> compareWithStoredMaps(AppDatabase& database, const QList<ReadMap>& maps) {
  QList<ArrivalEntry> entries;
  for (const ReadMap& map : maps) {
    // Stays `add` when no map with this id is stored, even for an incomplete map.
    ArrivalEntry entry{map, MapArrival::add, std::nullopt};
    if (const auto row = database.getMapRow(map.document.id)) {
      entry.storedModifiedAt = row->modifiedAt;
      const qint64 stored = wholeSeconds(row->modifiedAt);
      const qint64 file = wholeSeconds(map.document.modifiedAt);
      // Completeness is tested before the times, so a partial backup can never be offered as newer
      // than the stored map.
      entry.arrival = !map.complete   ? MapArrival::incomplete
                      : file == stored ? MapArrival::upToDate
                      : file > stored  ? MapArrival::fileNewer
                                       : MapArrival::hereNewer;
    }
    entries.append(std::move(entry));
  }
  return entries;
}

// `useFile` counts only for maps that differ in time: an id in it has no effect on an entry that
// is up to date or incomplete. A newer file does not win by itself; without its id in the set the
// stored map is kept.
ImportCounts writeImportEntries(UndoHistories& histories, const QList<ArrivalEntry>& entries, const QSet<QString>& useFile) {
  AppDatabase& database = histories.database();
  ImportCounts counts;
  for (const ArrivalEntry& entry : entries) {
    const MapDocument& document = entry.readMap.document;
    switch (entry.arrival) {
      case MapArrival::add:
        database.connection().inTransaction([&] { database.insertMapDocument(document); });
        ++counts.added;
        break;
      case MapArrival::upToDate:
        ++counts.upToDate;
        break;
      case MapArrival::fileNewer:
      case MapArrival::hereNewer:
        if (!useFile.contains(document.id)) {
          ++counts.kept;
          break;
        }
        replaceStoredMap(histories, document);
        ++counts.updated;
        break;
      // Replacing deletes the whole stored map first, so a partial copy would lose the sheets that
      // were not chosen.
      case MapArrival::incomplete:
        ++counts.kept;
        break;
    }
  }
  return counts;
}

QString importSummary(const ImportCounts& counts, const QList<FailedImportFile>& failed, const QStringList& chosenNames,
                      const QList<ArrivalEntry>& entries) {
  if (chosenNames.size() == 1 && failed.isEmpty() && counts.added == entries.size() && counts.added > 0) {
    if (counts.added == 1) return QStringLiteral("Imported ") + quoted(entries.first().readMap.document.title);
    return QStringLiteral("Imported %1 maps from ").arg(counts.added) + quoted(chosenNames.first());
  }
  // A name alone would hide why the only file was refused (its depth, its encoding).
  if (chosenNames.size() == 1 && failed.size() == 1)
    return QStringLiteral("Import failed for ") + failed.first().name + QStringLiteral(": ") + failed.first().message;
  if (entries.size() == 1 && counts.upToDate == 1 && failed.isEmpty())
    return QStringLiteral("\u201C") + entries.first().readMap.document.title + QStringLiteral("\u201D is already up to date.");
  QStringList parts;
  if (counts.added > 0) parts << QStringLiteral("Added ") + mapCount(counts.added);
  if (counts.updated > 0) parts << QStringLiteral("Updated ") + mapCount(counts.updated);
  if (counts.kept > 0) parts << QStringLiteral("Kept ") + mapCount(counts.kept);
  if (counts.upToDate > 0) parts << mapCount(counts.upToDate) + QStringLiteral(" already up to date");
  // The parts become one sentence, so only the first keeps its capital; a part that starts with a
  // number is unchanged.
  for (qsizetype i = 1; i < parts.size(); ++i) parts[i][0] = parts[i][0].toLower();
  QStringList names;
  for (const FailedImportFile& file : failed) names << file.name;
  const QString tail = names.isEmpty() ? QString() : QStringLiteral("Import failed for ") + names.join(QStringLiteral(", ")) + QStringLiteral(".");
  if (parts.isEmpty()) return tail;
  const QString sentence = parts.join(QStringLiteral(", ")) + QStringLiteral(".");
  return tail.isEmpty() ? sentence : sentence + QStringLiteral(" ") + tail;
}

} // namespace corvane
