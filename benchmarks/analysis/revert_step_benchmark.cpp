// The revert step of a run that added 1,885 nodes to a map of 10,000, as the map's history runs it
// once the user confirmed (planning again included, in one transaction), beside the floor of
// reading the map's document and the run's events and removing the same branches in one
// transaction, on the same real database.
#include "analysis/runs/revert/revert_analysis_command.h"
#include "revert_bench_map.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

using bench::kRun;
using bench::kRunNodes;

void BM_RevertStep(benchmark::State& state) {
  bench::RevertBench bench;
  const std::optional<RevertPlan> preview = buildRevertPlan(bench.store, kRun);
  RevertAnalysisCommand command(bench.store, *preview);
  for (auto _ : state) {
    bench.store.connection().inTransaction([&] { command.execute(); });
    state.PauseTiming();
    bench.store.connection().inTransaction([&] { command.undo(); });
    state.ResumeTiming();
  }
  state.counters["removed"] = command.lastPlan()->removedCount;
  state.counters["roots"] = double(command.lastPlan()->removalRoots.size());
  state.counters["runNodes"] = kRunNodes;
}
BENCHMARK(BM_RevertStep)->Unit(benchmark::kMillisecond);

// What any revert must do: read the map and the run's events, and remove the same branches.
void BM_RevertStepFloor(benchmark::State& state) {
  bench::RevertBench bench;
  const QStringList roots = buildRevertPlan(bench.store, kRun)->removalRoots;
  QList<RemovedBranchRows> removed;
  for (auto _ : state) {
    bench.store.connection().inTransaction([&] {
      const MapDocument document = bench.store.loadMapDocument(QStringLiteral("m"));
      const QList<AnalysisRunEvent> events = bench.journal.eventsOf(kRun);
      benchmark::DoNotOptimize(document.nodes.size() + events.size());
      for (const QString& root : roots) removed.append(bench.store.removeNodeBranch(root, true));
    });
    state.PauseTiming();
    bench.store.connection().inTransaction([&] {
      for (const RemovedBranchRows& rows : removed) bench.store.restoreRemovedBranch(rows);
    });
    removed.clear();
    state.ResumeTiming();
  }
  state.counters["roots"] = double(roots.size());
  state.counters["runNodes"] = kRunNodes;
}
BENCHMARK(BM_RevertStepFloor)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
