/*
 * Reads map, sheet and named style rows into records and makes the small updates to a single maps
 * row. Renaming and saving display options go through writeStamped, while the modified and opened
 * times are written directly. Each of these updates passes kMapsUpdate along as the report of what
 * changed.
 */
#include "storage/store/app_database.h"

#include "storage/store/maps/row_columns.h"
#include "storage/store/maps/record_rows.h"
#include "storage/store/maps/stamped_upserts.h"

namespace corvane {

using store::queryRecords;

namespace {

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

const sql::TableChange kMapsUpdate{QStringLiteral("maps"), sql::ChangeKind::update};

} // namespace

std::optional<schema::DbMap> AppDatabase::getMapRow(const QString& mapId) {
  const auto rows = queryRecords<schema::DbMap>(connection(), QStringLiteral("SELECT * FROM maps WHERE id = ?"), {mapId});
  if (rows.isEmpty()) return std::nullopt;
  return rows.first();
}

QList<schema::DbSheet> AppDatabase::getSheets(const QString& mapId) {
  return queryRecords<schema::DbSheet>(connection(),
                                      QStringLiteral("SELECT * FROM sheets WHERE map_id = ? ORDER BY display_order ASC"), {mapId});
}

QList<schema::DbNamedStyle> AppDatabase::getNamedStyles(const QString& mapId) {
  // Without an ORDER BY the styles come in no promised order.
  return queryRecords<schema::DbNamedStyle>(connection(), QStringLiteral("SELECT * FROM named_styles WHERE map_id = ?"), {mapId});
}

QList<schema::DbMap> AppDatabase::getAllMaps() {
  return queryRecords<schema::DbMap>(connection(), QStringLiteral("SELECT * FROM maps ORDER BY last_opened DESC"));
}

void AppDatabase::renameMap(const QString& mapId, const QString& title) {
  auto& db = connection();
  // The row being written is the map itself, so its id is given both as the map and as the only
  // row.
  writeStamped(QStringLiteral("maps"), mapId, {mapId}, [&] {
    db.write(QStringLiteral("UPDATE maps SET title = ?, modified_at = ? WHERE id = ?"), {title, nowSeconds(), mapId},
             kMapsUpdate);
  });
}

void AppDatabase::saveDisplayOptions(const QString& mapId, const MapDisplayOptions& options) {
  auto& db = connection();
  const QString json = jsonText(options.toJson());
  writeStamped(QStringLiteral("maps"), mapId, {mapId}, [&] {
    // The whole column is replaced, so the options must hold every setting that is to be kept, not
    // just the changed one.
    db.write(QStringLiteral("UPDATE maps SET properties_json = ?, modified_at = ? WHERE id = ?"),
             {json, nowSeconds(), mapId}, kMapsUpdate);
  });
}

void AppDatabase::markMapModified(const QString& mapId) {
  connection().write(QStringLiteral("UPDATE maps SET modified_at = ? WHERE id = ?"), {nowSeconds(), mapId}, kMapsUpdate);
}

// Moves the map to the front of getAllMaps, which sorts by this column. Times are whole seconds,
// so two maps opened within the same second tie and their order is left open.
void AppDatabase::markMapOpened(const QString& mapId) {
  connection().write(QStringLiteral("UPDATE maps SET last_opened = ? WHERE id = ?"), {nowSeconds(), mapId}, kMapsUpdate);
}

std::optional<QString> AppDatabase::lastViewedSheetId(const QString& mapId) {
  // A map may have several saved view states; the latest saved_at wins, and a map without one
  // gives nullopt.
  const auto rows = selectRows(
      QStringLiteral("SELECT sheet_id FROM map_view_states WHERE map_id = ? ORDER BY saved_at DESC LIMIT 1"), {mapId});
  if (rows.isEmpty()) return std::nullopt;
  return store::textColumn(rows.first(), QStringLiteral("sheet_id"));
}

void AppDatabase::upsertMapRow(const schema::MapsCompanion& map) { store::upsertStamped(connection(), QList{map}); }

} // namespace corvane
