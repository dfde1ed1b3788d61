// The home screen's library with 5,000 maps: reading the list from the encrypted database and
// sorting it in memory by each of the four sorts.
#include "app/home/map_sort_order.h"
#include "unlocked_database.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace corvane {
namespace {

constexpr int kMaps = 5'000;

// One database for every benchmark: 5,000 maps with mixed titles, change and opening times.
struct Library : bench::UnlockedDatabase {
  Library() {
    auto& db = store.connection();
    db.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kMaps; ++i) {
      const qint64 changed = 1'700'000'000 + (i * 7919) % 1'000'000;
      const sql::SqlValue opened = i % 3 == 0 ? sql::SqlValue(qint64(changed + 3600)) : sql::SqlValue();
      db.execute(QStringLiteral("INSERT INTO maps (id, title, source_format, created_at, modified_at, last_opened) "
                                "VALUES (?, ?, 'native', ?, ?, ?)"),
                 {QStringLiteral("map-%1").arg(i), QStringLiteral("%1 Project map %2").arg(QChar(u'A' + i % 26)).arg(i * 31 % 997),
                  changed, changed, opened});
    }
    db.execute(QStringLiteral("COMMIT"));
  }
};

Library& library() {
  static Library instance;
  return instance;
}

void BM_ReadMapList(benchmark::State& state) {
  AppDatabase& store = library().store;
  for (auto _ : state) {
    QList<schema::DbMap> maps = store.getAllMaps();
    benchmark::DoNotOptimize(maps.data());
  }
  state.SetItemsProcessed(state.iterations() * kMaps);
}
BENCHMARK(BM_ReadMapList)->Unit(benchmark::kMillisecond);

void BM_SortMapList(benchmark::State& state) {
  const QList<schema::DbMap> maps = library().store.getAllMaps();
  const MapSort sort = kMapSorts[size_t(state.range(0))];
  state.SetLabel(enumName(sort).toStdString());
  for (auto _ : state) {
    QList<schema::DbMap> sorted = sortedMaps(maps, sort);
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetItemsProcessed(state.iterations() * kMaps);
}
BENCHMARK(BM_SortMapList)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
