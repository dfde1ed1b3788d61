// One rename on the editing road as the editor runs it: build the command from the current
// document, push it onto the map's history (its write in one transaction on a real encrypted
// database), and read the reloaded document, on maps of 1,000 and 10,000 nodes.
#include "sheet_fixture.h"
#include "unlocked_database.h"

#include "model/commands/rename_node_command.h"
#include "model/commands/undo_histories.h"
#include "storage/store/maps/map_document_provider.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

// A map of `count` nodes in a fresh encrypted database, with its document provider and histories.
struct EditRoad : bench::UnlockedDatabase {
  explicit EditRoad(int count) {
    bench::ensureGuiApplication();
    store.insertMapDocument(bench::benchmarkMap({bench::generatedSheet(count)}));
  }
  // Renames the node in the middle of the sheet through the map's history.
  void rename(const MapDocument& current) {
    const MapNode& node = current.nodes[current.nodes.size() / 2];
    histories.history(mapId).push(std::make_shared<RenameNodeCommand>(store, node, QStringLiteral("Renamed %1").arg(++round)));
  }

  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
  const QString mapId = QStringLiteral("map");
  int round = 0;
};

void BM_RenameFromPushToReloadedDocument(benchmark::State& state) {
  EditRoad road(int(state.range(0)));
  road.documents.document(road.mapId);
  for (auto _ : state) {
    road.rename(road.documents.document(road.mapId));
    const MapDocument reloaded = road.documents.document(road.mapId);
    benchmark::DoNotOptimize(reloaded.nodes.size());
  }
}
BENCHMARK(BM_RenameFromPushToReloadedDocument)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The same rename without the reload: the command's own write, stamp and bookkeeping.
void BM_RenamePushOnly(benchmark::State& state) {
  EditRoad road(int(state.range(0)));
  const MapDocument current = road.documents.document(road.mapId);
  for (auto _ : state) road.rename(current);
}
BENCHMARK(BM_RenamePushOnly)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
