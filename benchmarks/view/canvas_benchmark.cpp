// Frame times of the map canvas on the offscreen platform: a full repaint at 100 % and at fit,
// and one pan step, for sheets of growing size.
#include "sheet_fixture.h"
#include "view/ui/canvas/map_canvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace corvane {
namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "canvas_benchmark";
  static char* argv[] = {name, nullptr};
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
}

MapDocument generatedMap(int count) {
  MapDocument map = MapDocument::empty(QStringLiteral("map"));
  map.sheets = {
      MapSheet{QStringLiteral("sheet"), QStringLiteral("map"), QStringLiteral("Sheet"), QStringLiteral("node-0"), 0}};
  map.nodes = bench::generatedSheet(count);
  return map;
}

// One laid-out canvas per size, kept across the benchmarks: laying out 50,000 nodes is not a frame.
MapCanvas& canvasOf(int count) {
  ensureApplication();
  static std::map<int, std::unique_ptr<MapCanvas>> canvases;
  auto& slot = canvases[count];
  if (!slot) {
    slot = std::make_unique<MapCanvas>(MapCanvasServices{});
    slot->setAnimationsEnabled(false);
    slot->resize(1400, 900);
    slot->setDocument(generatedMap(count), 0);
  }
  return *slot;
}

void renderFrame(MapCanvas& canvas, QImage& frame) {
  QPainter painter(&frame);
  canvas.render(&painter);
}

void runFrames(benchmark::State& state, MapCanvas& canvas, const std::function<void()>& beforeFrame = {}) {
  QImage frame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    if (beforeFrame) beforeFrame();
    renderFrame(canvas, frame);
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.counters["painted_nodes"] = canvas.lastPaintedNodeCount();
}

// At 100 % over a leaf column in the middle of the sheet, where nodes stand densest.
void showDenseAreaAt100(MapCanvas& canvas, int count) {
  canvas.setViewTransform(zoomTransformAbout(canvas.viewTransform(), {700, 450}, 1 / canvas.scale()));
  canvas.centreOn(QStringLiteral("node-%1").arg(count / 2));
}

void BM_FullRepaintAt100(benchmark::State& state) {
  MapCanvas& canvas = canvasOf(int(state.range(0)));
  showDenseAreaAt100(canvas, int(state.range(0)));
  runFrames(state, canvas);
}

void BM_FullRepaintAtFit(benchmark::State& state) {
  MapCanvas& canvas = canvasOf(int(state.range(0)));
  canvas.fitToScreen();
  runFrames(state, canvas);
}

void BM_PanStep(benchmark::State& state) {
  MapCanvas& canvas = canvasOf(int(state.range(0)));
  showDenseAreaAt100(canvas, int(state.range(0)));
  int step = 0;
  runFrames(state, canvas, [&] {
    // Back and forth, so the view stays over the same part of the sheet.
    const double dx = (step++ / 20) % 2 == 0 ? 12 : -12;
    canvas.setViewTransform(pannedBy(canvas.viewTransform(), {dx, dx / 2}));
  });
}

// One pointer step of a node drag, with the frame it causes.
void BM_DragStep(benchmark::State& state) {
  const int count = int(state.range(0));
  MapCanvas& canvas = canvasOf(count);
  showDenseAreaAt100(canvas, count);
  const QString grabbed = QStringLiteral("node-%1").arg(count / 2);
  const QPoint start = canvas.screenPointOf(canvas.nodeView(grabbed)->rect().center()).toPoint();
  QTest::mousePress(&canvas, Qt::LeftButton, {}, start);
  QTest::mouseMove(&canvas, start + QPoint(20, 0));
  QImage frame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    const int dx = (step++ / 20) % 2 == 0 ? 3 : -3;
    QTest::mouseMove(&canvas, start + QPoint(20 + dx * (step % 20), 5));
    renderFrame(canvas, frame);
    benchmark::DoNotOptimize(frame.constBits());
  }
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, start);
  state.counters["painted_nodes"] = canvas.lastPaintedNodeCount();
}

BENCHMARK(BM_FullRepaintAt100)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintAtFit)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanStep)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStep)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
