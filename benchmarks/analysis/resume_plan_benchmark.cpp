// The plan a carry-on starts from, of a run of 1,885 nodes on a map of 10,000, beside the floor
// of the three readings it cannot do without: the map's document, the run with its nodes and the
// run's events.
#include "analysis/engine/hashes/analysis_hash.h"
#include "analysis/engine/hashes/field_hashes.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/resume/resume_plan.h"
#include "large_map.h"
#include "run_rows.h"
#include "unlocked_database.h"
#include "view/canvas/analysis_marks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace corvane {
namespace {

constexpr int kMapNodes = 10'000;
constexpr int kRunNodes = 1'885;
// Leaves the run wrote whose journal rows an interruption lost: the repair has work to judge.
constexpr int kUnrecorded = 20;

QString keyOf(int i) { return i == 0 ? QStringLiteral("root") : QStringLiteral("k%1").arg(i); }

QString hashOf(const MapNode& node) {
  FieldHashes hashes;
  hashes.t = analysisHash(collapseWhitespace(node.text));
  hashes.d = analysisHash(detailHashText(node.detailHtml.value_or(QString())));
  hashes.n = analysisHash(detailHashText(node.noteHtml.value_or(QString())));
  return hashes.format();
}

// The map with the run's nodes written by it, the run stopped half way with its nodes and the
// nodesAdded events of its expansions.
struct Bench : bench::UnlockedDatabase {
  Bench() {
    MapDocument map = bench::largeMap(kMapNodes);
    auto written = [&](MapNode& node, const QString& key) {
      node.attributes = {{analysis_attribute::key, key}, {analysis_attribute::runId, QStringLiteral("r")},
                         {analysis_attribute::hash, hashOf(node)}};
      node.icons.clear();
    };
    for (int i = 0; i < kRunNodes; ++i) written(map.nodes[i], keyOf(i));
    for (int i = kMapNodes - kUnrecorded; i < kMapNodes; ++i) written(map.nodes[i], QStringLiteral("lost.%1").arg(i));
    // The lost leaves hold nothing of the user's, so the repair may take them all.
    map.relations.removeIf([](const MapRelation& relation) { return relation.sourceId.mid(1).toInt() >= kMapNodes - kUnrecorded; });
    map.nodes[0].attributes << NodeAttribute{analysis_attribute::runAt, QStringLiteral("2027-01-01T00:00:00.000Z")};
    store.insertMapDocument(map);

    AnalysisRun run = bench::benchRun(QStringLiteral("qwen3.8:27b"), 12);
    run.state = AnalysisRunState::cancelled;
    QList<AnalysisRunNode> nodes;
    QHash<int, QList<AddedNodeEntry>> addedUnder;
    for (int i = 0; i < kRunNodes; ++i) {
      AnalysisRunNode node =
          bench::runNode(i > 0 ? std::optional(keyOf((i - 1) / 2)) : std::nullopt, keyOf(i), int(std::log2(i + 1)));
      node.status = i < kRunNodes / 2 ? AnalysisNodeStatus::expanded : AnalysisNodeStatus::pending;
      node.mapNodeId = map.nodes[i].id;
      if (i > 0) addedUnder[(i - 1) / 2] << AddedNodeEntry{node.key, map.nodes[i].id, hashOf(map.nodes[i])};
      nodes << node;
    }
    journal.createRun(run, nodes.takeFirst());
    journal.insertRunNodes(run.id, nodes, 1);
    QList<AnalysisRunEvent> events;
    for (auto it = addedUnder.cbegin(); it != addedUnder.cend(); ++it)
      events << nodesAddedEvent(keyOf(it.key()), map.nodes[it.key()].id, it.value(), {}, {});
    journal.appendEvents(run.id, events);
  }

  AnalysisJournal journal{store};
};

void BM_BuildResumePlan(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    const std::optional<RunResumePlan> plan = buildResumePlan(bench.store, QStringLiteral("r"));
    if (!plan || plan->unrecordedNodes.size() != kUnrecorded) state.SkipWithError("the plan is not the expected one");
    benchmark::DoNotOptimize(plan->pendingCount());
  }
  state.counters["mapNodes"] = kMapNodes;
  state.counters["runNodes"] = kRunNodes;
}
BENCHMARK(BM_BuildResumePlan)->Unit(benchmark::kMillisecond);

void BM_BuildResumePlanFloor(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.store.loadMapDocument(QStringLiteral("m")).nodes.size());
    benchmark::DoNotOptimize(bench.journal.readRun(QStringLiteral("r"))->nodes.size());
    benchmark::DoNotOptimize(bench.journal.eventsOf(QStringLiteral("r")).size());
  }
  state.counters["mapNodes"] = kMapNodes;
  state.counters["runNodes"] = kRunNodes;
}
BENCHMARK(BM_BuildResumePlanFloor)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
