// What the run panel waits for while a run goes: 10,000 run events (node started and done in
// turns, the counts moving) through the progress notifier to a listener that keeps each value, as
// the panel does. The floor, in the same run: 10,000 bare copies of the progress value into the
// same kind of listener, the value as a run shows it. The events are built before the timing.
#include "analysis/engine/run/analysis_progress.h"
#include "node_run_events.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace corvane {
namespace {

constexpr int kEvents = 10'000;

void BM_ProgressOf10000RunEvents(benchmark::State& state) {
  const std::vector<RunEvent> events = nodeRunEvents(kEvents);
  for (auto _ : state) {
    AnalysisProgressNotifier notifier(QStringLiteral("shop"), QStringLiteral("qwen3:8b"), {});
    AnalysisProgress shown;
    notifier.addListener([&shown](const AnalysisProgress& progress) { shown = progress; });
    for (const RunEvent& event : events) notifier.handle(event);
    benchmark::DoNotOptimize(shown.counts.requests);
  }
}
BENCHMARK(BM_ProgressOf10000RunEvents)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ProgressOf10000RunEventsFloor(benchmark::State& state) {
  const std::vector<RunEvent> events = nodeRunEvents(kEvents);
  for (auto _ : state) {
    // A value as a run shows it: a node being asked about.
    AnalysisProgress current{.projectName = QStringLiteral("shop"), .modelId = QStringLiteral("qwen3:8b"),
                             .phase = AnalysisPanelPhase::expanding, .currentTitle = QStringLiteral("Module 1")};
    AnalysisProgress shown;
    for (const RunEvent& event : events) {
      current.counts = event.counts;
      shown = current;
      benchmark::DoNotOptimize(shown);
    }
    benchmark::DoNotOptimize(shown.counts.requests);
  }
}
BENCHMARK(BM_ProgressOf10000RunEventsFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace corvane
