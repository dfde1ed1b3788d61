// Importing one backup file as the user waits for it (reading and checking the file, comparing it
// with the store, inserting the map into an encrypted database) beside the floor of a bare
// QXmlStreamReader pass over the same bytes plus the bare insert of the same rows with prepared
// statements; the same file with every node unplaced beside laying the sheet out cold, which
// is all the placement adds; and replacing a stored map with its backup (delete and insert in one
// transaction of the map's work queue) beside a bare delete and insert of the same rows. Sheets of
// 1,000 to 100,000 nodes. "nodes" counts nodes per second.
#include "interchange/freeplane/freeplane_reader.h"
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/import_arrivals.h"
#include "interchange/import_reading.h"
#include "interchange/map_replacement.h"
#include "model/commands/undo_histories.h"
#include "storage/store/maps/map_document_provider.h"
#include "model/sheet_layout.h"
#include "sheet_fixture.h"
#include "bare_rows.h"
#include "storage/sql/statement.h"
#include "unlocked_database.h"

#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

const QString mapId = QStringLiteral("m");

MapDocument backupDocument(int count, bool placed) {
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
    if (placed && i > 0) {
      node.positionX = double(i % 97) * 10;
      node.positionY = double(i) * 3;
    }
  }
  return document;
}

QByteArray backupBytes(int count, bool placed) {
  const MapDocument document = backupDocument(count, placed);
  return writeFreeplaneSheet(document, document.sheets.first().id).toUtf8();
}

// The database an import writes into, with the documents and histories the import goes through.
struct ImportTarget : bench::UnlockedDatabase {
  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
};

// What the user waits for from the chosen file to the stored map; the map is removed, untimed.
void importBackup(benchmark::State& state, bool placed) {
  bench::ensureGuiApplication();
  const QByteArray bytes = backupBytes(int(state.range(0)), placed);
  const ImporterRegistry registry = ImporterRegistry::standard();
  ImportTarget target;
  for (auto _ : state) {
    NodeMeasurer measurer;
    const ImportReadResult read = readChosenFiles({{QStringLiteral("large.mm"), bytes}}, registry, measurer);
    const QList<ArrivalEntry> entries = compareWithStoredMaps(target.store, read.maps);
    benchmark::DoNotOptimize(writeImportEntries(target.histories, entries, {}));
    state.PauseTiming();
    target.store.deleteMap(mapId);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportBackupFile(benchmark::State& state) { importBackup(state, true); }
BENCHMARK(BM_ImportBackupFile)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The reader alone, to tell its share of the import from the store's.
void BM_ReadBackupFile(benchmark::State& state) {
  const QByteArray bytes = backupBytes(int(state.range(0)), true);
  for (auto _ : state) benchmark::DoNotOptimize(readFreeplaneDocument(bytes, QStringLiteral("large.mm")));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadBackupFile)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

using bench::insertAll;

// The floor: every token and attribute of the file read once, then the rows the import writes
// (their ids as random as the reader's) inserted as they are in one transaction.
void BM_ImportBackupFileFloor(benchmark::State& state) {
  bench::ensureGuiApplication();
  const QByteArray bytes = backupBytes(int(state.range(0)), true);
  ImportTarget target;
  // The rows the import writes, with the new ids the reader gives, captured from one import.
  const ImporterRegistry registry = ImporterRegistry::standard();
  NodeMeasurer measurer;
  const ImportReadResult read = readChosenFiles({{QStringLiteral("large.mm"), bytes}}, registry, measurer);
  writeImportEntries(target.histories, compareWithStoredMaps(target.store, read.maps), {});
  auto& db = target.store.connection();
  QList<QPair<QString, QList<sql::SqlRow>>> tables;
  for (const char* table : {"maps", "sheets", "nodes", "edges", "named_styles", "boundaries"})
    tables.append({QString::fromLatin1(table), db.selectRows(QStringLiteral("SELECT * FROM %1").arg(table))});
  target.store.deleteMap(mapId);
  for (auto _ : state) {
    QXmlStreamReader reader(bytes);
    qint64 attributes = 0;
    while (!reader.atEnd()) {
      if (reader.readNext() == QXmlStreamReader::StartElement) {
        for (const auto& attribute : reader.attributes()) attributes += attribute.value().size();
      }
    }
    benchmark::DoNotOptimize(attributes);
    db.inTransaction([&] {
      for (const auto& [table, rows] : tables) insertAll(db, table, rows);
    });
    state.PauseTiming();
    target.store.deleteMap(mapId);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportBackupFileFloor)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ImportUnplacedFile(benchmark::State& state) { importBackup(state, false); }
BENCHMARK(BM_ImportUnplacedFile)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// What placement costs at least: the whole sheet laid out with a cold measurer.
void BM_LayoutSheetColdFloor(benchmark::State& state) {
  bench::ensureGuiApplication();
  const QList<MapNode> nodes = backupDocument(int(state.range(0)), false).nodes;
  for (auto _ : state) {
    NodeMeasurer measurer;
    benchmark::DoNotOptimize(layoutSheet(nodes, QStringLiteral("node-0"), &measurer));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutSheetColdFloor)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

const char* const mapTables[] = {"sheets", "nodes", "edges", "named_styles", "boundaries"};

// The stored map is the file's copy after each run, so every run replaces the same rows.
void BM_ReplaceMapWithBackup(benchmark::State& state) {
  const MapDocument document = backupDocument(int(state.range(0)), true);
  ImportTarget target;
  target.store.insertMapDocument(document);
  for (auto _ : state) replaceStoredMap(target.histories, document);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplaceMapWithBackup)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ReplaceMapWithBackupFloor(benchmark::State& state) {
  const MapDocument document = backupDocument(int(state.range(0)), true);
  ImportTarget target;
  target.store.insertMapDocument(document);
  auto& db = target.store.connection();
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
