// Replacing a stored map with its backup as the import does (delete and insert in one
// transaction, as a job of the map's work queue, then its history forgotten) beside the floor of
// a bare delete of the same rows plus the bare insert of the file's rows, with prepared
// statements in one transaction. Maps of 1,000 to 100,000 nodes; "nodes" counts nodes per second.
#include "bare_rows.h"
#include "interchange/map_replacement.h"
#include "model/commands/undo_histories.h"
#include "sheet_fixture.h"
#include "storage/sql/statement.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/master_key.h"
#include "storage/store/session/session_key_slot.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

const QString mapId = QStringLiteral("m");

MapDocument storedDocument(int count) {
  MapDocument document;
  document.id = mapId;
  document.title = QStringLiteral("Large");
  document.createdAt = document.modifiedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  document.sheets = {{QStringLiteral("sheet"), mapId, QStringLiteral("Sheet"), QStringLiteral("node-0"), 0}};
  document.nodes = bench::generatedSheet(count);
  for (qsizetype i = 0; i < document.nodes.size(); ++i) {
    MapNode& node = document.nodes[i];
    node.mapId = mapId;
    node.createdAt = node.modifiedAt = document.createdAt;
    node.positionX = double(i % 97) * 10;
    node.positionY = double(i) * 3;
  }
  return document;
}

struct Store {
  explicit Store(const MapDocument& document) : instance(keys, [this] { return directory.path(); }), database(instance) {
    QByteArray key(32, '\0');
    for (int i = 0; i < key.size(); ++i) key[i] = char(0x41 + i);
    keys.set(MasterKey(key));
    database.insertMapDocument(document);
  }
  QTemporaryDir directory;
  SessionKeySlot keys;
  DatabaseInstance instance;
  AppDatabase database;
  MapDocumentProvider documents{database};
  UndoHistories histories{database, documents};
};

const char* const mapTables[] = {"sheets", "nodes", "edges", "named_styles", "boundaries"};

// The stored map is the file's copy after each run, so every run replaces the same rows.
void BM_ReplaceMapWithBackup(benchmark::State& state) {
  const MapDocument document = storedDocument(int(state.range(0)));
  Store store(document);
  for (auto _ : state) replaceStoredMap(store.histories, document);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplaceMapWithBackup)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ReplaceMapWithBackupFloor(benchmark::State& state) {
  const MapDocument document = storedDocument(int(state.range(0)));
  Store store(document);
  auto& db = store.database.connection();
  QList<QPair<QString, QList<sql::SqlRow>>> tables{{QStringLiteral("maps"), db.selectRows(QStringLiteral("SELECT * FROM maps"))}};
  for (const char* table : mapTables)
    tables.append({QString::fromLatin1(table), db.selectRows(QStringLiteral("SELECT * FROM %1").arg(table))});
  for (auto _ : state) {
    db.inTransaction([&] {
      for (const char* table : mapTables) {
        sql::Statement remove(db.handle(), QStringLiteral("DELETE FROM %1 WHERE map_id = ?").arg(table));
        remove.bindAll({mapId});
        remove.step();
      }
      sql::Statement remove(db.handle(), QStringLiteral("DELETE FROM maps WHERE id = ?"));
      remove.bindAll({mapId});
      remove.step();
      for (const auto& [table, rows] : tables) bench::insertAll(db, table, rows);
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplaceMapWithBackupFloor)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
