// Building a share transfer from a real SQLCipher database of 1,000, 10,000 and 50,000 nodes and
// sealing it (derivation stubbed), beside the floor of the same run: SELECT * of the nine tables,
// dumping the same manifest and deflating it at level 6. The key derivation is timed on its own;
// it costs the same for every map. Then the longest stall of the UI thread while the 50,000-node
// map is built and sealed.
#include "share_bench_maps.h"
#include "share_bench_support.h"
#include "sharing/map_rows.h"
#include "sharing/share_file.h"
#include "sharing/share_payload.h"
#include "sharing/share_transfer_build.h"
#include "storage/schema/table_definitions.h"
#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/session_key_slot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace corvane {
namespace {

const ShareCredentials kCredentials{QStringLiteral("benchmark"), std::nullopt};

using bench::application;
using bench::Database;
using bench::fixedKey;
using bench::perNode;
using bench::wait;

Database& databaseOf(int nodeCount) { return bench::builtOnce<Database>(nodeCount); }

void BM_BuildAndSeal(benchmark::State& state) {
  AppDatabase& store = databaseOf(int(state.range(0))).store;
  for (auto _ : state)
    benchmark::DoNotOptimize(wait(sealShareFile(wait(buildShareTransfer(store, {}, "m")), kCredentials, fixedKey())));
  perNode(state);
}

void BM_BuildAndSealFloor(benchmark::State& state) {
  AppDatabase& store = databaseOf(int(state.range(0))).store;
  const nlohmann::ordered_json manifest = wait(buildShareTransfer(store, {}, "m")).toJson();
  for (auto _ : state) {
    for (const schema::TableDefinition* table : schema::kSyncedTables)
      benchmark::DoNotOptimize(selectMapRows(store, *table, QStringLiteral("m")));
    const std::string text = manifest.dump();
    benchmark::DoNotOptimize(deflateSharePayload(QByteArray::fromRawData(text.data(), qsizetype(text.size()))));
  }
  perNode(state);
}

void BM_KeyDerivation(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(derivePassphraseKeyNow(kCredentials.password, std::nullopt, QByteArray(16, 's'), kShareSealCost));
}

// The longest gap between 1 ms ticks of a timer on the UI thread while the map is built and
// sealed with the real derivation.
void BM_UiThreadStallWhileBuilding(benchmark::State& state) {
  AppDatabase& store = databaseOf(int(state.range(0))).store;
  qint64 longest = 0;
  for (auto _ : state) {
    longest = bench::longestUiStall([&] { benchmark::DoNotOptimize(wait(sealShareFile(wait(buildShareTransfer(store, {}, "m")), kCredentials))); });
  }
  state.counters["longest_stall_ms"] = double(longest) / 1e6;
}

BENCHMARK(BM_BuildAndSeal)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildAndSealFloor)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UiThreadStallWhileBuilding)->Arg(50'000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace corvane
