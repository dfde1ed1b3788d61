#include "model/map_document_rows.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/record_rows.h"
#include "storage/store/maps/row_columns.h"

namespace corvane {

using store::forEachRecord;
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

  // Each node row becomes a node as it is read, so a large map never holds all its rows and all
  // its nodes at once.
  connection().forEachRow(QStringLiteral("SELECT count(*) FROM nodes WHERE map_id = ?"), {mapId},
                          [&](const sql::Statement& count) { document.nodes.reserve(count.integer(0)); });
  QHash<QString, NodeStyle> styles;
  forEachRecord<schema::DbNode>(connection(), QStringLiteral("SELECT ") + store::documentNodeColumns() + QStringLiteral(" FROM nodes WHERE map_id = ? ORDER BY origin_id ASC"),
                                {mapId}, [&](schema::DbNode&& row) { document.nodes.append(MapNode::fromRow(std::move(row), &styles)); });
  return document;
}

} // namespace corvane
