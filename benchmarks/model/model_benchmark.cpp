/*
 * Times measuring the nodes of a generated sheet, laying the sheet out, and building a document
 * from stored rows. The cold cases create the NodeMeasurer inside the timed loop, so each
 * iteration starts without earlier sizes; the warm ones pass the nodes through measureAll first
 * and keep that measurer. Cases that measure call ensureGuiApplication before anything else. The
 * item count is iterations times nodes, so the reported rate is nodes per second.
 */
#include "sheet_fixture.h"
#include "written_row.h"

#include "model/map_document_rows.h"
#include "model/node_measurer.h"
#include "model/sheet_layout.h"

#include <benchmark/benchmark.h>

namespace corvane::bench {
namespace {

// Has to equal the id generatedSheet gives its root, since measuring, layout and the sheet row all
// find the root by it.
const QString rootId = QStringLiteral("node-0");

// Serves both as the timed work and as the untimed warm-up, so a warm measurer has seen exactly
// the nodes, with the same root flag, that are asked for later.
void measureAll(NodeMeasurer& measurer, const QList<MapNode>& nodes) {
  for (const MapNode& node : nodes) benchmark::DoNotOptimize(measurer.measure(node, node.id == rootId));
}

void BM_MeasureSheetCold(benchmark::State& state) {
  ensureGuiApplication();
  const QList<MapNode> nodes = generatedSheet(int(state.range(0)));
  for (auto _ : state) {
    NodeMeasurer measurer;
    measureAll(measurer, nodes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MeasureSheetWarm(benchmark::State& state) {
  ensureGuiApplication();
  const QList<MapNode> nodes = generatedSheet(int(state.range(0)));
  NodeMeasurer measurer;
  measureAll(measurer, nodes);
  for (auto _ : state) measureAll(measurer, nodes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The layout gets an empty measurer, so this time covers measuring as well as placing;
// BM_LayoutSheetWarm shows the placing with sizes already known.
void BM_LayoutSheetCold(benchmark::State& state) {
  ensureGuiApplication();
  const QList<MapNode> nodes = generatedSheet(int(state.range(0)));
  for (auto _ : state) {
    NodeMeasurer measurer;
    benchmark::DoNotOptimize(layoutSheet(nodes, rootId, &measurer));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LayoutSheetWarm(benchmark::State& state) {
  ensureGuiApplication();
  const QList<MapNode> nodes = generatedSheet(int(state.range(0)));
  NodeMeasurer measurer;
  measureAll(measurer, nodes);
  for (auto _ : state) benchmark::DoNotOptimize(layoutSheet(nodes, rootId, &measurer));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A chain of `count` nodes, each the only child of the one before; placed as the position
// back-fill leaves it when `placed`. Compare with BM_LayoutSheetWarm, six children a node.
void BM_LayoutChainWarm(benchmark::State& state) {
  ensureGuiApplication();
  QList<MapNode> nodes = generatedSheet(int(state.range(0)));
  // Only the parent links change, so 10,000 nodes become a tree 9,999 levels deep below the root.
  for (int i = 1; i < nodes.size(); ++i) nodes[i].parentId = nodes[i - 1].id;
  NodeMeasurer measurer;
  measureAll(measurer, nodes);
  if (state.range(1) != 0) {
    // One untimed layout supplies the places, which are stored as offsets from the root: with the
    // root at (100, 50), a node at (340, 80) gets (240, 30). The root itself is skipped and gets
    // no offset.
    const SheetLayout unplaced = layoutSheet(nodes, rootId, &measurer);
    const QPointF root = unplaced.positions.value(rootId);
    for (MapNode& node : nodes) {
      if (node.id == rootId) continue;
      node.positionX = unplaced.positions.value(node.id).x() - root.x();
      node.positionY = unplaced.positions.value(node.id).y() - root.y();
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(layoutSheet(nodes, rootId, &measurer));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The rows are built once before the loop, and each iteration turns the same rows into a new
// document.
void BM_DocumentFromRows(benchmark::State& state) {
  MapDocumentRows rows;
  rows.map.id = QStringLiteral("map");
  rows.map.title = QStringLiteral("Benchmark");
  rows.map.sourceFormat = QStringLiteral("native");
  MapSheet sheet{QStringLiteral("sheet"), QStringLiteral("map"), QStringLiteral("Sheet"), rootId, 0};
  rows.map.propertiesJson = QStringLiteral(R"({"showNoteIcons":false})");
  rows.sheets.append(test::written(schema::DbSheet{}, sheet.toRow()));
  // Taken by value so that each node can be given an attribute and a position before it becomes a
  // row.
  for (MapNode node : generatedSheet(int(state.range(0)))) {
    node.attributes = {{QStringLiteral("owner"), QStringLiteral("me")}};
    node.positionX = 10;
    node.positionY = 20;
    rows.nodes.append(test::written(schema::DbNode{}, node.toRow()));
  }
  for (auto _ : state) benchmark::DoNotOptimize(MapDocument::fromRows(rows));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_MeasureSheetCold)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureSheetWarm)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutSheetCold)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutSheetWarm)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
// The product gives four runs: each of the two sizes once unplaced (0) and once placed (1).
BENCHMARK(BM_LayoutChainWarm)->ArgsProduct({{10'000, 100'000}, {0, 1}})->ArgNames({"nodes", "placed"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentFromRows)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane::bench
