// What the user waits for while a run goes fast: 1,000 progress changes arriving within one
// frame (node started and done in turns, the counts moving) through the engine's notifier to a
// shown run panel, until the panel is painted. The floor, in the same run: one rebuild of the
// same panel from the same progress and its painting, what a single change costs the screen.
// Offscreen; the events are built before the timing.
#include "analysis/engine/run/analysis_progress.h"
#include "node_run_events.h"
#include "analysis/runs/ui/analysis_run_panel.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <vector>

namespace corvane {
namespace {

constexpr int kChanges = 1'000;

QApplication& application() {
  static int argc = 1;
  static char name[] = "run_panel_benchmark";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// A shown panel following a notifier whose run is under way.
struct ShownPanel {
  ShownPanel() : notifier(QStringLiteral("shop"), QStringLiteral("qwen3:8b"), {}) {
    notifier.handle(RunEvent{.kind = RunEvent::Kind::runStarted});
    window.resize(900, 200);
    panel = new AnalysisRunPanel(&window);
    panel->setGeometry(170, 40, 560, 140);
    panel->setInputs(nullptr, &notifier, {}, std::nullopt);
    window.show();
    QCoreApplication::processEvents();
  }
  QWidget window;
  AnalysisProgressNotifier notifier;
  AnalysisRunPanel* panel = nullptr;
};

void BM_RunPanelThousandChangesInAFrame(benchmark::State& state) {
  application();
  const std::vector<RunEvent> events = nodeRunEvents(kChanges);
  ShownPanel shown;
  for (auto _ : state) {
    const int before = shown.panel->rebuildCount();
    for (const RunEvent& event : events) shown.notifier.handle(event);
    QCoreApplication::processEvents();
    shown.panel->repaint();
    if (shown.panel->rebuildCount() != before + 1) state.SkipWithError("the changes of a frame did not make one rebuild");
  }
}
BENCHMARK(BM_RunPanelThousandChangesInAFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RunPanelOneRebuildFloor(benchmark::State& state) {
  application();
  const std::vector<RunEvent> events = nodeRunEvents(kChanges);
  ShownPanel shown;
  for (const RunEvent& event : events) shown.notifier.handle(event);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    shown.panel->rebuild();
    QCoreApplication::processEvents();
    shown.panel->repaint();
  }
}
BENCHMARK(BM_RunPanelOneRebuildFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace corvane
