#include "model/map_document_rows.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/record_rows.h"
#include "storage/store/maps/row_columns.h"

namespace corvane {

using store::queryRecords;

MapDocument AppDatabase::loadMapDocument(const QString& mapId) {
  // One transaction: the document comes from one snapshot of the map, and the engine takes its
  // read lock and checks the file once rather than once per query.
  return connection().inTransaction([&] { return readMapDocument(mapId); });
}

MapDocument AppDatabase::readMapDocument(const QString& mapId) {
  std::optional<schema::DbMap> map = getMapRow(mapId);
  if (!map) throw StateError(QStringLiteral("Map ") + mapId + QStringLiteral(" not found"));
  MapDocumentRows rows{.map = std::move(*map)};
  rows.sheets = getSheets(mapId);
  // Relations and boundaries are read sheet by sheet, so rows whose sheet is not one of the
  // map's own are never loaded.
  for (const auto& sheet : rows.sheets)
    rows.edges += queryRecords<schema::DbEdge>(connection(), QStringLiteral("SELECT * FROM edges WHERE sheet_id = ?"), {sheet.id});
  rows.namedStyles = getNamedStyles(mapId);
  for (const auto& sheet : rows.sheets)
    rows.boundaries +=
        queryRecords<schema::DbBoundary>(connection(), QStringLiteral("SELECT * FROM boundaries WHERE sheet_id = ?"), {sheet.id});
  MapDocument document = MapDocument::fromRows(rows);

  // The rows are read here and turned into nodes on worker threads meanwhile; a large map holds
  // at most the copied rows of the batches not yet converted beside its nodes.
  qsizetype count = 0;
  connection().forEachRow(QStringLiteral("SELECT count(*) FROM nodes WHERE map_id = ?"), {mapId},
                          [&](const sql::Statement& counted) { count = counted.integer(0); });
  document.nodes = store::convertRecordsOnWorkers<schema::DbNode, QHash<QString, NodeStyle>>(
      connection(),
      QStringLiteral("SELECT ") + store::documentNodeColumns() +
          QStringLiteral(" FROM nodes WHERE map_id = ? ORDER BY origin_id ASC"),
      {mapId}, count, [&sheets = std::as_const(document.sheets)](schema::DbNode&& row, QHash<QString, NodeStyle>& styles) {
        MapNode node = MapNode::fromRow(std::move(row), &styles);
        shareSheetId(node, sheets);
        return node;
      });
  return document;
}

} // namespace corvane
