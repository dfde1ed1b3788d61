// Planning the revert of a run that added 1,885 nodes to a map of 10,000 (the preview the user
// waits for before the revert dialog opens), beside the floor of reading that map's document and
// that run's events, on the same real database.
#include "analysis/runs/revert/revert_plan.h"
#include "revert_bench_map.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

using bench::kRun;
using bench::kRunNodes;

void BM_BuildRevertPlan(benchmark::State& state) {
  bench::RevertBench bench;
  int removed = 0;
  for (auto _ : state) {
    const std::optional<RevertPlan> plan = buildRevertPlan(bench.store, kRun);
    removed = plan->removedCount;
    benchmark::DoNotOptimize(plan->kept.size());
  }
  state.counters["removed"] = removed;
  state.counters["runNodes"] = kRunNodes;
}
BENCHMARK(BM_BuildRevertPlan)->Unit(benchmark::kMillisecond);

// The two reads every plan needs: the map's document and the run's events.
void BM_BuildRevertPlanFloor(benchmark::State& state) {
  bench::RevertBench bench;
  for (auto _ : state) {
    const MapDocument document = bench.store.loadMapDocument(QStringLiteral("m"));
    const QList<AnalysisRunEvent> events = bench.journal.eventsOf(kRun);
    benchmark::DoNotOptimize(document.nodes.size() + events.size());
  }
  state.counters["runNodes"] = kRunNodes;
}
BENCHMARK(BM_BuildRevertPlanFloor)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
