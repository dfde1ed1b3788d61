// Frame times of the map canvas on the offscreen platform: a full repaint at 100 % and at fit,
// and one pan step, for sheets of growing size, and a branch colour changed beside the root of the
// flat sheet. A full repaint keeps its view, so its connectors come from the kept layer; a pan step
// moves the view and strokes them all; the branch colour patches the tiles its connector crosses.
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

// The sheets the frames are measured on: six children a node, all under the root, and a crowd
// of nodes whose stored places are packed so that all of them are in view at 10 %.
enum class SheetKind { tree, flat, crowded };

MapDocument generatedMap(int count, SheetKind kind) {
  MapDocument map = MapDocument::empty(QStringLiteral("map"));
  map.sheets = {
      MapSheet{QStringLiteral("sheet"), QStringLiteral("map"), QStringLiteral("Sheet"), QStringLiteral("node-0"), 0}};
  map.nodes = bench::generatedSheet(count, {QStringLiteral("sheet"), kind == SheetKind::flat ? count : 6});
  if (kind == SheetKind::crowded) {
    // 100 columns of 50 rows, 130 by 150 apart: 13,000 by 7,500 scene pixels, 1,300 by 750 at 10 %.
    for (int i = 1; i < map.nodes.size(); ++i) {
      map.nodes[i].positionX = (i % 100 - 50) * 130.0;
      map.nodes[i].positionY = (i / 100 - 25) * 150.0;
    }
  }
  return map;
}

// One laid-out canvas per sheet, kept across the benchmarks: laying out 50,000 nodes is not a frame.
MapCanvas& canvasOf(int count, SheetKind kind = SheetKind::tree) {
  ensureApplication();
  static std::map<std::pair<int, SheetKind>, std::unique_ptr<MapCanvas>> canvases;
  auto& slot = canvases[{count, kind}];
  if (!slot) {
    slot = std::make_unique<MapCanvas>(MapCanvasServices{});
    slot->setAnimationsEnabled(false);
    slot->resize(1400, 900);
    slot->setDocument(generatedMap(count, kind), 0);
  }
  return *slot;
}

// The flat sheet for the arguments (count, 1), the tree for (count, 0).
MapCanvas& canvasFor(const benchmark::State& state) {
  return canvasOf(int(state.range(0)), state.range(1) == 1 ? SheetKind::flat : SheetKind::tree);
}

void renderFrame(MapCanvas& canvas, QImage& frame) {
  QPainter painter(&frame);
  canvas.render(&painter);
}

void runFrames(benchmark::State& state, MapCanvas& canvas, const std::function<void()>& beforeFrame = {}) {
  QImage frame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  // The view's first frame is left out, so a repaint is timed as a repaint whatever the number of
  // iterations; the frame at a new view is what a pan step times.
  if (!beforeFrame) renderFrame(canvas, frame);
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
  MapCanvas& canvas = canvasFor(state);
  showDenseAreaAt100(canvas, int(state.range(0)));
  runFrames(state, canvas);
}

void BM_FullRepaintAtFit(benchmark::State& state) {
  MapCanvas& canvas = canvasFor(state);
  canvas.fitToScreen();
  runFrames(state, canvas);
}

// 5,000 nodes all in view at 10 %: every one of them is painted.
void BM_FullRepaintAtFitCrowded(benchmark::State& state) {
  MapCanvas& canvas = canvasOf(5'000, SheetKind::crowded);
  canvas.fitToScreen();
  runFrames(state, canvas);
}

void BM_PanStep(benchmark::State& state) {
  MapCanvas& canvas = canvasFor(state);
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
  MapCanvas& canvas = canvasFor(state);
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

// A new branch colour for one of the root's children, as the page hands it over after a style
// edit, with the frame it causes, at 100 % over the root: that one connector changed, but the tiles
// it crosses beside the root are crossed by every connector leaving the root.
void BM_BranchColourBesideTheRoot(benchmark::State& state) {
  MapCanvas& canvas = canvasFor(state);
  canvas.setViewTransform(zoomTransformAbout(canvas.viewTransform(), {700, 450}, 1 / canvas.scale()));
  canvas.centreOn(QStringLiteral("node-0"));
  const QString child = QStringLiteral("node-1");
  QImage frame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  renderFrame(canvas, frame);
  int round = 0;
  for (auto _ : state) {
    canvas.setBranchColors({{child, ++round % 2 == 0 ? QColor(0xd0, 0x40, 0x20) : QColor(0x20, 0x80, 0x40)}});
    renderFrame(canvas, frame);
    benchmark::DoNotOptimize(frame.constBits());
  }
  canvas.setBranchColors({});
  state.counters["patched_tiles"] = canvas.edgeLayerImage().lastPatchedTiles();
}

// Trees of 1,000 to 50,000 nodes, and the flat sheet of 10,000 nodes all under the root. In real
// time: a frame's connector layer is painted in bands on several threads, whose processor time the
// benchmark's own thread does not see.
void sheets(benchmark::internal::Benchmark* b) {
  for (int count : {1'000, 10'000, 50'000}) b->Args({count, 0});
  b->Args({10'000, 1})->ArgNames({"nodes", "flat"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_FullRepaintAt100)->Apply(sheets);
BENCHMARK(BM_FullRepaintAtFit)->Apply(sheets);
BENCHMARK(BM_FullRepaintAtFitCrowded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BranchColourBesideTheRoot)->Args({10'000, 1})->ArgNames({"nodes", "flat"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PanStep)->Apply(sheets);
BENCHMARK(BM_DragStep)->Apply(sheets);

} // namespace
} // namespace corvane
