#include "model/map_document_rows.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/record_rows.h"

namespace corvane {

using store::queryRecords;

MapDocument AppDatabase::loadMapDocument(const QString& mapId) {
  std::optional<schema::DbMap> map = getMapRow(mapId);
  if (!map) throw StateError(QStringLiteral("Map ") + mapId + QStringLiteral(" not found"));
  MapDocumentRows rows{.map = std::move(*map)};
  rows.sheets = getSheets(mapId);
  rows.nodes = getNodes(mapId);
  // Relations and boundaries are read sheet by sheet, so rows whose sheet is not one of the
  // map's own are never loaded.
  for (const auto& sheet : rows.sheets)
    rows.edges += queryRecords<schema::DbEdge>(connection(), QStringLiteral("SELECT * FROM edges WHERE sheet_id = ?"), {sheet.id});
  rows.namedStyles = getNamedStyles(mapId);
  for (const auto& sheet : rows.sheets)
    rows.boundaries +=
        queryRecords<schema::DbBoundary>(connection(), QStringLiteral("SELECT * FROM boundaries WHERE sheet_id = ?"), {sheet.id});
  return MapDocument::fromRows(rows);
}

} // namespace corvane
