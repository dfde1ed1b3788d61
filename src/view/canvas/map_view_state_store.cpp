/*
 * Stores the scale and centre last used for a sheet of a map in the map_view_states table, and
 * reads them back. Saving stamps the row with a time in whole seconds, and the highest stamp among
 * a map's rows decides which sheet counts as last viewed. Both lookups give none when no row
 * matches.
 */
#include "view/canvas/map_view_state_store.h"

#include "storage/schema/record_forms.h"
#include "storage/schema/row_records.h"
#include "storage/sql/connection.h"

#include <QDateTime>

namespace corvane {

namespace {

// The saving path and lastViewedSheet both go by this row, so they agree on which one is newest.
std::optional<std::pair<QString, qint64>> newestRowOf(sql::Connection& db, const QString& mapId) {
  const auto rows = db.selectRows(
      QStringLiteral("SELECT sheet_id, saved_at FROM map_view_states WHERE map_id = ? ORDER BY saved_at DESC LIMIT 1"),
      {mapId});
  if (rows.isEmpty()) return std::nullopt;
  return std::pair{std::get<QString>(rows[0]["sheet_id"]), std::get<qint64>(rows[0]["saved_at"])};
}

} // namespace

// An empty `nowSeconds` falls back to the system clock. The connection is held by reference and
// must outlive the store.
SqlMapViewStateStore::SqlMapViewStateStore(sql::Connection& db, std::function<qint64()> nowSeconds)
    : db_(db), nowSeconds_(nowSeconds ? std::move(nowSeconds) : [] { return QDateTime::currentSecsSinceEpoch(); }) {}

std::optional<SavedView> SqlMapViewStateStore::readSavedView(const QString& mapId, const QString& sheetId) {
  const auto rows = db_.selectRows(QStringLiteral("SELECT * FROM map_view_states WHERE map_id = ? AND sheet_id = ?"),
                                   {mapId, sheetId});
  if (rows.isEmpty()) return std::nullopt;
  const auto record = schema::readRecord<schema::DbMapViewState>(rows[0]);
  return SavedView{record.scale, record.centreDx, record.centreDy};
}

void SqlMapViewStateStore::saveViewRow(const QString& mapId, const QString& sheetId, const SavedView& view) {
  db_.inTransaction([&] {
    // Two saves in the same second read the same clock value, so the newest row and this sheet's
    // id go into the stamp too. Reading that row inside the transaction ties the stamp to the
    // state being written to.
    const qint64 savedAt = savedAtForWrite(nowSeconds_(), newestRowOf(db_, mapId), sheetId);
    db_.write(QStringLiteral("INSERT OR REPLACE INTO map_view_states (map_id, sheet_id, scale, centre_dx, centre_dy, "
                             "saved_at) VALUES (?, ?, ?, ?, ?, ?)"),
              {mapId, sheetId, view.scale, view.centreDx, view.centreDy, savedAt},
              {QStringLiteral("map_view_states"), std::nullopt});
  });
}

std::optional<QString> SqlMapViewStateStore::lastViewedSheet(const QString& mapId) {
  const auto newest = newestRowOf(db_, mapId);
  if (!newest) return std::nullopt;
  return newest->first;
}

} // namespace corvane
