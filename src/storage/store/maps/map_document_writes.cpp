/*
 * Writes a whole map document to its tables, or deletes a map together with the rows that belong
 * to it, each within a transaction. A save turns the records into table rows and upserts them, the
 * map row first. A delete goes the other way: the tables listed in kMapOwnedTables, then the
 * analysis runs, and the maps row last.
 */
#include "storage/store/app_database.h"
#include "storage/store/maps/stamped_upserts.h"

#include <array>

namespace corvane {

namespace {

// Every table with a map_id column, children before the rows they hang on.
constexpr std::array kMapOwnedTables{
    "node_chat_messages", "map_chat_messages", "ai_contributions", "edges",      "boundaries",       "named_styles",
    "nodes",              "sheets",            "deletions",        "sync_peers", "map_version_vectors", "map_view_states"};

// Companion appears only in the return type and cannot be deduced, so callers name both types. The
// rows keep the order of the records.
template <class Record, class Companion>
QList<Companion> rowsOf(const QList<Record>& records) {
  QList<Companion> rows;
  rows.reserve(records.size());
  for (const auto& record : records) rows.append(record.toRow());
  return rows;
}

} // namespace

void AppDatabase::insertMapDocument(const MapDocument& document) {
  auto& db = connection();
  db.inTransaction([&] {
    // The sharing columns stay absent: an existing map keeps its participant and counter.
    upsertMapRow(document.toRow());
    for (const MapSheet& sheet : document.sheets) store::upsertStamped(db, QList{sheet.toRow()});
    upsertNodes(rowsOf<MapNode, schema::NodesCompanion>(document.nodes));
    store::upsertStamped(db, rowsOf<MapRelation, schema::EdgesCompanion>(document.relations));
    store::upsertStamped(db, rowsOf<NamedStyle, schema::NamedStylesCompanion>(document.namedStyles));
    upsertBoundaries(rowsOf<MapBoundary, schema::BoundariesCompanion>(document.boundaries));
  });
}

void AppDatabase::deleteAnalysisRunsOfMap(const QString& mapId) {
  auto& db = connection();
  db.inTransaction([&] {
    // Events and run nodes are found through their run's row, so both deletes come before the one
    // on analysis_runs; after it the subquery would match nothing and they would stay behind.
    db.write(QStringLiteral("DELETE FROM analysis_run_events WHERE run_id IN (SELECT id FROM analysis_runs WHERE map_id = ?)"),
             {mapId}, {QStringLiteral("analysis_run_events"), sql::ChangeKind::delete_});
    db.write(QStringLiteral("DELETE FROM analysis_run_nodes WHERE run_id IN (SELECT id FROM analysis_runs WHERE map_id = ?)"),
             {mapId}, {QStringLiteral("analysis_run_nodes"), sql::ChangeKind::delete_});
    db.write(QStringLiteral("DELETE FROM analysis_runs WHERE map_id = ?"), {mapId},
             {QStringLiteral("analysis_runs"), sql::ChangeKind::delete_});
  });
}

void AppDatabase::deleteMap(const QString& mapId) {
  auto& db = connection();
  db.inTransaction([&] {
    for (const char* table : kMapOwnedTables) {
      const QString name = QString::fromLatin1(table);
      // A table name cannot be a bound value, so it is put into the text; it only ever comes from
      // the constant list above, while the map id is bound.
      db.write(QStringLiteral("DELETE FROM %1 WHERE map_id = ?").arg(name), {mapId}, {name, sql::ChangeKind::delete_});
    }
    deleteAnalysisRunsOfMap(mapId);
    db.write(QStringLiteral("DELETE FROM maps WHERE id = ?"), {mapId}, {QStringLiteral("maps"), sql::ChangeKind::delete_});
  });
}

} // namespace corvane
