/*
 * Turns the chosen files into maps ready to be compared and written. Each file goes to the
 * importer for its extension, and its documents are split, flattened and placed before they join
 * the result. Documents with backup information are gathered by map id across all files and merged
 * at the end, while the others become maps at once. A file that cannot be read leaves a message in
 * the failed list and does not stop the rest.
 */
#include "interchange/import_reading.h"

#include "app/log/app_error.h"
#include "app/log/log.h"
#include "interchange/backup_sheets.h"
#include "interchange/freeplane/import_rules.h"
#include "model/unpositioned_placement.h"

#include <QUuid>

#include <exception>

namespace corvane {

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Copies the records of one sheet and moves them to the map `mapId`; their own ids and sheet ids
// stay.
template <typename Record>
QList<Record> onSheet(const QList<Record>& records, const QString& sheetId, const QString& mapId) {
  QList<Record> kept;
  for (const Record& record : records) {
    if (record.sheetId != sheetId) continue;
    kept.append(record);
    kept.last().mapId = mapId;
  }
  return kept;
}

// The root's text wins, with its white space collapsed. When it is blank or the root is not found,
// the sheet's title is used, and left as it is if it too is blank.
QString sheetMapTitle(const MapDocument& workbook, const MapSheet& sheet) {
  for (const MapNode& node : workbook.nodes) {
    if (node.id != sheet.rootNodeId) continue;
    if (const QString text = node.text.simplified(); !text.isEmpty()) return text;
    break;
  }
  const QString title = sheet.title.simplified();
  return title.isEmpty() ? sheet.title : title;
}

// `place` is the position in the result held for the merged map since its first sheet was met.
struct BackupGroup {
  qsizetype place = 0;
  qint64 expectedSheets = 1;
  QList<ImportedDocument> sheets;
};

} // namespace

// Rethrowing is how the type behind the pointer is found, so `error` must not be null.
QString refusalMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppError& refusal) {
    return refusal.message();
  } catch (...) {
    return errorText(error);
  }
}

QList<MapDocument> splitXmindWorkbook(const MapDocument& workbook) {
  if (workbook.sheets.size() < 2) return {workbook};
  QList<MapDocument> maps;
  for (const MapSheet& sheet : workbook.sheets) {
    // Starts from a full copy, so whatever is not overwritten below is carried from the workbook
    // into every map.
    MapDocument map = workbook;
    map.id = newId();
    map.title = sheetMapTitle(workbook, sheet);
    map.sheets = {MapSheet{sheet.id, map.id, sheet.title, sheet.rootNodeId, 0}};
    map.nodes = onSheet(workbook.nodes, sheet.id, map.id);
    map.relations = onSheet(workbook.relations, sheet.id, map.id);
    map.boundaries = onSheet(workbook.boundaries, sheet.id, map.id);
    // Each map holds its own copies of the styles, and new ids keep those copies from sharing one.
    for (NamedStyle& style : map.namedStyles) {
      style.id = newId();
      style.mapId = map.id;
    }
    maps.append(std::move(map));
  }
  return maps;
}

QList<ImportedDocument> readImportFile(const Importer& importer, const QByteArray& bytes, const QString& fileName,
                                       NodeMeasurer& measurer) {
  ImportedDocument read = importer.readDocument(bytes, fileName);
  QList<ImportedDocument> documents;
  if (importer.accepts(QStringLiteral("xmind"))) {
    // The split maps carry no backup information and no map data, so their styles are always
    // flattened below.
    for (MapDocument& map : splitXmindWorkbook(read.document)) documents.append(ImportedDocument{std::move(map), std::nullopt, false, {}});
  } else {
    documents.append(std::move(read));
  }
  for (ImportedDocument& document : documents) {
    if (!document.hasMapData) document.document = flattenNamedStyles(document.document);
    document.document = placeUnpositionedDocumentNodes(document.document, measurer);
  }
  return documents;
}

ImportReadResult readChosenFiles(const QList<PickedImportFile>& files, const ImporterRegistry& registry, NodeMeasurer& measurer) {
  ImportReadResult result;
  QHash<QString, BackupGroup> groups;
  QStringList groupOrder;
  for (const PickedImportFile& file : files) {
    const Importer* importer = registry.forExtension(file.name);
    if (!importer) {
      result.failed.append({file.name, QStringLiteral("Unsupported format")});
      continue;
    }
    // The whole file is read before its first document is taken, so a read that throws adds no
    // map.
    try {
      for (ImportedDocument& read : readImportFile(*importer, file.bytes, file.name, measurer)) {
        if (!read.backup) {
          result.maps.append(ReadMap{std::move(read.document), true});
          continue;
        }
        const QString mapId = read.backup->mapId;
        auto group = groups.find(mapId);
        if (group == groups.end()) {
          // The position is taken before the empty map is appended to hold it. For a sheet of A, a
          // plain map B and another sheet of A, A stays at 0 and B at 1.
          group = groups.insert(mapId, BackupGroup{result.maps.size(), 1, {}});
          groupOrder.append(mapId);
          result.maps.append(ReadMap{});
        }
        group->expectedSheets = read.backup->sheetCount;
        const qint64 order = read.backup->sheetOrder;
        // A sheet chosen twice must count once: sheet 0 given twice for a map of two sheets would
        // otherwise reach the expected count and pass as complete. The copy read first is kept.
        const bool chosenTwice = std::any_of(group->sheets.begin(), group->sheets.end(),
                                             [order](const ImportedDocument& sheet) { return sheet.backup->sheetOrder == order; });
        if (!chosenTwice) group->sheets.append(std::move(read));
      }
    } catch (...) {
      const auto error = std::current_exception();
      Log::warn(QStringLiteral("[backup] a chosen file could not be read"), {ErrorLogField(QStringLiteral("err"), error)});
      result.failed.append({file.name, refusalMessage(error)});
    }
  }
  // Merging waits until every file is read, since the sheets of a map may be spread over the files
  // in any order.
  for (const QString& mapId : groupOrder) {
    const BackupGroup& group = groups[mapId];
    result.maps[group.place] = ReadMap{mergeBackupSheets(group.sheets), group.sheets.size() == group.expectedSheets};
  }
  return result;
}

} // namespace corvane
