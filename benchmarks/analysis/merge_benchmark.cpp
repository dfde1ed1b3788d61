// One expansion's merge as the engine runs it after every answer: the analysed tree of the sheet
// built from its nodes, then the merge of 12 proposed children (six found again, one of them
// renamed, six new) under a node deep in the sheet. The floor, measured in the same run, is
// building the analysed tree alone; both should grow linearly with the analysed nodes.
#include "analysed_parts.h"
#include "analysis/engine/merge/analysed_tree.h"
#include "analysis/engine/merge/expansion_merge.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

constexpr int kChildren = 12;

using bench::partKey;

// Node i hangs under node (i - 1) / 12, so every node has 12 children until the sheet ends.
QList<MapNode> analysedSheet(int count) {
  QList<MapNode> nodes;
  nodes.reserve(count);
  for (int i = 0; i < count; ++i) nodes << bench::analysedPart(i, i > 0 ? std::optional<int>((i - 1) / kChildren) : std::nullopt);
  return nodes;
}

// The children of a node whose own children fill its twelve places, half of them proposed again.
std::vector<ProposedChild> proposalsUnder(int parent) {
  std::vector<ProposedChild> proposals;
  for (int c = 0; c < kChildren; ++c) {
    const int index = parent * kChildren + 1 + c;
    if (c < kChildren / 2) {
      const QString title = c == 0 ? QStringLiteral("Renamed part") : QStringLiteral("Part %1").arg(index);
      proposals.push_back({partKey(index), QStringLiteral("module"), title, QStringLiteral("What part %1 does.").arg(index),
                           {QStringLiteral("src/part_%1.cpp").arg(index)}});
    } else {
      proposals.push_back({QStringLiteral("new%1").arg(c), QStringLiteral("module"), QStringLiteral("New %1").arg(c),
                           QStringLiteral("Something new."), {QStringLiteral("src/new_%1.cpp").arg(c)}});
    }
  }
  return proposals;
}

const LensInfo& lens() { return lensInfo(AnalysisLens::architecture); }

void BM_BuildAnalysedTreeFloor(benchmark::State& state) {
  const QList<MapNode> nodes = analysedSheet(int(state.range(0)));
  for (auto _ : state) {
    const AnalysedTree tree = buildAnalysedTree(nodes, lens(), QStringLiteral("n0"), QStringLiteral("s"));
    benchmark::DoNotOptimize(tree.keyedCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildAnalysedTreeFloor)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_BuildAndMergeTwelveChildren(benchmark::State& state) {
  const int count = int(state.range(0));
  const QList<MapNode> nodes = analysedSheet(count);
  // A node of the last full level, so its twelve children are on the sheet.
  const int parent = (count - 1) / kChildren - 1;
  const std::vector<ProposedChild> proposals = proposalsUnder(parent);
  const QString parentId = QStringLiteral("n%1").arg(parent);
  for (auto _ : state) {
    const AnalysedTree tree = buildAnalysedTree(nodes, lens(), QStringLiteral("n0"), QStringLiteral("s"));
    const ExpansionMerge merge =
        mergeExpansion(proposals, parentId, QStringLiteral("2027-01-01T00:00:00.000Z"), QStringLiteral("run-2"), tree);
    if (merge.summary.newKeys.size() != kChildren / 2) state.SkipWithError("the merge did not add six children");
    benchmark::DoNotOptimize(merge.edits.size());
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_BuildAndMergeTwelveChildren)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
} // namespace corvane
