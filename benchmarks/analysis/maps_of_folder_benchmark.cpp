// Looking up the maps already made from a chosen folder, as the set-up dialog does for every folder
// it is given: 1,000 runs over 200 maps, ten of which were made from the folder, against the bare
// JOIN over the runs stepped by hand plus the overview reads of the ten maps it matches.
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/setup/maps_made_from_folder.h"
#include "large_map.h"
#include "run_rows.h"
#include "storage/sql/statement.h"
#include "unlocked_database.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

constexpr int kMaps = 200;
constexpr int kRunsPerMap = 5;
constexpr int kMatchedEvery = 20;  // one map in 20 was made from the folder
constexpr int kNodesPerMap = 50;
const QString kFolder = QStringLiteral("/home/ann/shop");

struct Bench : bench::UnlockedDatabase {
  Bench() {
    sql::Connection& db = store.connection();
    db.inTransaction([&] {
      for (int m = 0; m < kMaps; ++m) {
        const QString mapId = QStringLiteral("m%1").arg(m);
        bench::LargeMapShape shape;
        shape.mapId = mapId;
        shape.title = QStringLiteral("Map %1").arg(m);
        shape.sheetId = mapId + QStringLiteral("-s");
        shape.nodeId = [mapId](int i) { return mapId + QStringLiteral("-n%1").arg(i); };
        store.insertMapDocument(bench::largeMap(kNodesPerMap, shape));
        for (int r = 0; r < kRunsPerMap; ++r) {
          AnalysisRun run;
          run.id = mapId + QStringLiteral("-r%1").arg(r);
          run.mapId = mapId;
          run.sheetId = shape.sheetId;
          // A matched map's two newest runs are of the folder, its older ones of where it was before.
          run.rootPath = m % kMatchedEvery == 0 && r >= 3 ? kFolder : QStringLiteral("/home/ann/project-%1").arg(m);
          run.perspective = QStringLiteral("architecture");
          run.modelId = QStringLiteral("model");
          run.maxLevel = 3;
          run.state = AnalysisRunState::finished;
          run.startedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(r * kMaps + m) * 60'000);
          journal.createRun(run, bench::runNode(std::nullopt, QStringLiteral("root"), 0));
        }
      }
    });
  }

  AnalysisJournal journal{store};
};

void BM_MapsMadeFromFolder(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    const QList<FolderMapEntry> maps = mapsMadeFromFolder(bench.store, kFolder, std::nullopt);
    if (maps.size() != kMaps / kMatchedEvery) state.SkipWithError("the lookup missed maps");
    benchmark::DoNotOptimize(maps);
  }
  state.counters["runs"] = kMaps * kRunsPerMap;
  state.counters["maps"] = kMaps;
}
BENCHMARK(BM_MapsMadeFromFolder)->Unit(benchmark::kMillisecond);

// The floor: the same JOIN stepped with each row's three columns read, and the overview of each
// matched map, whose ids are known in advance.
void BM_MapsMadeFromFolderFloor(benchmark::State& state) {
  Bench bench;
  QStringList matched;
  for (int m = kMaps - kMatchedEvery; m >= 0; m -= kMatchedEvery) matched << QStringLiteral("m%1").arg(m);
  for (auto _ : state) {
    qsizetype characters = 0;
    bench.store.connection().forEachRow(
        QStringLiteral("SELECT r.map_id AS map_id, r.root_path AS root_path, m.title AS title FROM analysis_runs r "
                       "JOIN maps m ON m.id = r.map_id ORDER BY r.started_at_ms DESC, r.rowid DESC"),
        {}, [&](const sql::Statement& row) { characters += row.text(0).size() + row.text(1).size() + row.text(2).size(); });
    QList<MapAnalysisOverview> overviews;
    for (const QString& mapId : matched)
      if (std::optional<MapAnalysisOverview> overview = readMapAnalysisOverview(bench.store, mapId)) overviews << std::move(*overview);
    if (overviews.size() != kMaps / kMatchedEvery) state.SkipWithError("an overview is missing");
    benchmark::DoNotOptimize(characters);
    benchmark::DoNotOptimize(overviews);
  }
}
BENCHMARK(BM_MapsMadeFromFolderFloor)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
