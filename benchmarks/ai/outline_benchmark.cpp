// The map outlines a prompt carries, on trees of 1,000, 10,000 and 50,000 nodes (six children a
// node) and on a chain 25,000 levels deep, beside a bare floor: one depth-first walk over the
// same nodes writing each node's indented text line. Run the optimised build:
// build/release/benchmarks/ai/outline_benchmark. The outlines should stay within three
// times the floor, and grow linearly with the map.
#include "ai/map/prompts/map_outline.h"

#include <QHash>

#include <benchmark/benchmark.h>

#include <vector>

namespace corvane {
namespace {

constexpr int chainLength = 25'000;

MapNode node(int index, std::optional<int> parent) {
  MapNode n;
  n.id = QStringLiteral("node-%1-0000-0000").arg(index);
  n.sheetId = QStringLiteral("sheet");
  if (parent) n.parentId = QStringLiteral("node-%1-0000-0000").arg(*parent);
  n.text = QStringLiteral("Topic number %1").arg(index);
  if (index % 5 == 0) n.noteHtml = QStringLiteral("<p>A note on topic %1 &amp; its neighbours</p>").arg(index);
  return n;
}

// Nodes in document order: a tree of `count` nodes where node i hangs under (i - 1) / 6, or a
// chain when `chain` is set.
MapDocument benchmarkMap(int count, bool chain) {
  MapDocument map;
  map.title = QStringLiteral("Benchmark");
  MapSheet sheet;
  sheet.id = QStringLiteral("sheet");
  sheet.title = QStringLiteral("Main");
  sheet.rootNodeId = node(0, std::nullopt).id;
  map.sheets = {sheet};
  map.nodes.reserve(count);
  map.nodes.append(node(0, std::nullopt));
  for (int i = 1; i < count; ++i) map.nodes.append(node(i, chain ? i - 1 : (i - 1) / 6));
  return map;
}

const MapDocument& mapFor(const benchmark::State& state) {
  static QHash<qint64, MapDocument> maps;
  const qint64 key = state.range(0) * 2 + state.range(1);
  if (!maps.contains(key)) maps.insert(key, benchmarkMap(int(state.range(0)), state.range(1) != 0));
  return maps[key];
}

// The floor: children indexed from the parent ids, an explicit stack, one line a node indented
// as the map outline indents (two spaces a level, no deeper than 100 levels).
QString bareOutline(const MapDocument& map) {
  QHash<QString, std::vector<qsizetype>> children;
  for (qsizetype i = 0; i < map.nodes.size(); ++i) {
    if (map.nodes[i].parentId) children[*map.nodes[i].parentId].push_back(i);
  }
  QString text;
  std::vector<std::pair<qsizetype, int>> stack{{0, 0}};
  while (!stack.empty()) {
    const auto [at, depth] = stack.back();
    stack.pop_back();
    const MapNode& n = map.nodes[at];
    text += QString(2 * std::min(depth, 100), u' ') + QStringLiteral("- ") + n.text + u'\n';
    const auto found = children.constFind(n.id);
    if (found == children.cend()) continue;
    for (auto child = found->rbegin(); child != found->rend(); ++child) stack.push_back({*child, depth + 1});
  }
  return text;
}

void BM_BareDepthFirstLines(benchmark::State& state) {
  const MapDocument& map = mapFor(state);
  for (auto _ : state) benchmark::DoNotOptimize(bareOutline(map).size());
  state.SetComplexityN(state.range(0));
}

void BM_BuildCompactOutline(benchmark::State& state) {
  const MapDocument& map = mapFor(state);
  for (auto _ : state) benchmark::DoNotOptimize(buildCompactOutline(map).size());
  state.SetComplexityN(state.range(0));
}

void BM_BuildMapOutline(benchmark::State& state) {
  const MapDocument& map = mapFor(state);
  for (auto _ : state) benchmark::DoNotOptimize(buildMapOutline(map).size());
  state.SetComplexityN(state.range(0));
}

void maps(benchmark::internal::Benchmark* b) {
  b->Args({1'000, 0})->Args({10'000, 0})->Args({50'000, 0})->Args({chainLength, 1});
  b->ArgNames({"nodes", "chain"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BareDepthFirstLines)->Apply(maps);
BENCHMARK(BM_BuildCompactOutline)->Apply(maps);
BENCHMARK(BM_BuildMapOutline)->Apply(maps);

} // namespace
} // namespace corvane
