// One expansion's merge as the engine runs it after every answer: the analysed tree of the sheet
// built from its nodes, then the merge of 12 proposed children (six found again, one of them
// renamed, six new) under a node deep in the sheet. The floor, measured in the same run, is
// building the analysed tree alone; both should grow linearly with the analysed nodes.
#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "analysis/engine/merge/analysed_tree.h"
#include "analysis/engine/merge/expansion_merge.h"
#include "view/canvas/analysis_marks.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

constexpr int kChildren = 12;

QString keyOf(int index) { return index == 0 ? QStringLiteral("root") : QStringLiteral("k%1").arg(index); }

// Node i hangs under node (i - 1) / 12, so every node has 12 children until the sheet ends.
QList<MapNode> analysedSheet(int count) {
  QList<MapNode> nodes;
  nodes.reserve(count);
  for (int i = 0; i < count; ++i) {
    MapNode node;
    node.id = QStringLiteral("n%1").arg(i);
    node.mapId = QStringLiteral("m");
    node.sheetId = QStringLiteral("s");
    if (i > 0) node.parentId = QStringLiteral("n%1").arg((i - 1) / kChildren);
    node.text = QStringLiteral("Part %1").arg(i);
    node.detailHtml = QStringLiteral("<p>What part %1 does.</p><p>Evidence: src/part_%1.cpp</p>").arg(i);
    node.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + i, QTimeZone::utc());
    FieldHashes hashes;
    hashes.t = analysisHash(node.text);
    hashes.d = analysisHash(QStringLiteral("What part %1 does. Evidence: src/part_%1.cpp").arg(i));
    hashes.n = analysisHash(QString());
    hashes.p = analysisHash(i > 0 ? keyOf((i - 1) / kChildren) : QStringLiteral("node:"));
    node.attributes = {{analysis_attribute::key, keyOf(i)},
                       {analysis_attribute::runId, QStringLiteral("run-1")},
                       {analysis_attribute::runAt, QStringLiteral("2026-12-01T00:00:00.000Z")},
                       {analysis_attribute::evidence, QStringLiteral("[\"src/part_%1.cpp\"]").arg(i)},
                       {analysis_attribute::hash, hashes.format()}};
    nodes << node;
  }
  return nodes;
}

// The children of a node whose own children fill its twelve places, half of them proposed again.
std::vector<ProposedChild> proposalsUnder(int parent) {
  std::vector<ProposedChild> proposals;
  for (int c = 0; c < kChildren; ++c) {
    const int index = parent * kChildren + 1 + c;
    if (c < kChildren / 2) {
      const QString title = c == 0 ? QStringLiteral("Renamed part") : QStringLiteral("Part %1").arg(index);
      proposals.push_back({keyOf(index), QStringLiteral("module"), title, QStringLiteral("What part %1 does.").arg(index),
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
