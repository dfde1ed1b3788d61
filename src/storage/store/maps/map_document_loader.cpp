#include "model/map_document_rows.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/record_rows.h"
#include "storage/store/maps/row_columns.h"
#include "storage/store/session/database_instance.h"

namespace corvane {

using store::queryRecords;

namespace {

// Past about this many node rows a map's pages no longer fit a connection's 64 MB of decrypted
// pages, so every load reads and decrypts them again: a second connection reading half of them on
// its own thread meanwhile halves that. Below it the pages stay in this connection's cache, where
// the other connection would find them cold after any write from here.
constexpr qsizetype kTwoPartRows = 50'000;

qsizetype nodeRowCount(sql::Connection& db, const QString& mapId) {
  qsizetype count = 0;
  db.forEachRow(QStringLiteral("SELECT count(*) FROM nodes WHERE map_id = ?"), {mapId},
                [&](const sql::Statement& counted) { count = counted.integer(0); });
  return count;
}

// The map's node rows in origin-id order, in two parts at the origin id in the middle of that
// order (the id index is unique, so none repeats there): the ids before it and the rows without
// one, which sort first, on this connection, the rest on the background one. None when the map
// cannot be cut so or the background connection cannot read it.
template <class Convert>
std::optional<QList<MapNode>> nodesInTwoParts(sql::Connection& db, DatabaseInstance& instance, const QString& mapId,
                                              qsizetype count, const Convert& nodeOfRow) {
  std::optional<sql::SqlValue> middle;
  db.forEachRow(QStringLiteral("SELECT origin_id FROM nodes WHERE map_id = ? ORDER BY origin_id ASC LIMIT 1 OFFSET ?"),
                {mapId, count / 2}, [&](const sql::Statement& row) { middle = row.value(0); });
  if (!middle || std::holds_alternative<std::monostate>(*middle)) return std::nullopt;
  const QString select = QStringLiteral("SELECT ") + store::documentNodeColumns() + QStringLiteral(" FROM nodes ");
  const std::array<QString, 2> parts{
      select + QStringLiteral("WHERE map_id = ? AND (origin_id IS NULL OR origin_id < ?) ORDER BY origin_id ASC"),
      select + QStringLiteral("WHERE map_id = ? AND origin_id >= ? ORDER BY origin_id ASC")};
  return store::convertRecordsInTwoParts<schema::DbNode, QHash<QString, NodeStyle>>(
      db, [&](std::function<void(sql::Connection&)> work) { return instance.readInBackground(std::move(work)); }, parts,
      {mapId, *middle}, {count / 2, count - count / 2}, nodeOfRow);
}

} // namespace

MapDocument AppDatabase::loadMapDocument(const QString& mapId) {
  // A large map is read in two parts at once, the second on the background connection, which must
  // then see what this one sees: no write of its may be under way (this connection's read lock
  // would also keep it from ending while this thread waited), and none can start meanwhile, since
  // only this thread gives it work.
  // The rows are counted once, before the transaction that decides; a write between the count and
  // the read only costs the list a resize or the two parts the one-pass read.
  std::optional<qsizetype> counted;
  if (!connection().isInTransaction()) counted = nodeRowCount(connection(), mapId);
  if (counted && *counted >= kTwoPartRows) instance_.finishBackgroundWork();
  // One transaction: the document comes from one snapshot of the map, and the engine takes its
  // read lock and checks the file once rather than once per query.
  return connection().inTransaction([&] { return readMapDocument(mapId, counted); });
}

MapDocument AppDatabase::readMapDocument(const QString& mapId, std::optional<qsizetype> counted) {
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
  const qsizetype count = counted ? *counted : nodeRowCount(connection(), mapId);
  // Only a load that counted outside any transaction finished the background work first.
  const bool inTwoParts = counted && count >= kTwoPartRows;
  const SheetIdSharing sheetIds(document.sheets);
  const auto nodeOfRow = [&sheetIds](schema::DbNode&& row, QHash<QString, NodeStyle>& styles) {
    MapNode node = MapNode::fromRow(std::move(row), &styles);
    sheetIds.share(node);
    return node;
  };
  std::optional<QList<MapNode>> nodes;
  if (inTwoParts) nodes = nodesInTwoParts(connection(), instance_, mapId, count, nodeOfRow);
  document.nodes = nodes ? std::move(*nodes)
                         : store::convertRecordsOnWorkers<schema::DbNode, QHash<QString, NodeStyle>>(
                               connection(),
                               QStringLiteral("SELECT ") + store::documentNodeColumns() +
                                   QStringLiteral(" FROM nodes WHERE map_id = ? ORDER BY origin_id ASC"),
                               {mapId}, count, nodeOfRow);
  return document;
}

} // namespace corvane
