// Accepting the proposals of a manual expansion: twelve new children of a module written into a
// sheet of analysed nodes, from the call until the batch is on the map, in the undo history and
// in the run's journal. The floor, in the same run, is what the write cannot avoid: loading the
// map and applying the same edits and attributes with the history. Both should grow linearly
// with the sheet; each write is undone, untimed, before the next.
#include "ai/map/apply/edit_batch.h"
#include "analysed_parts.h"
#include "analysis/engine/manual/manual_expansion.h"
#include "analysis/engine/manual/manual_node.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "model/commands/undo_histories.h"
#include "model/unpositioned_placement.h"
#include "sheet_fixture.h"
#include "storage/store/maps/map_document_provider.h"
#include "support/await_task.h"
#include "unlocked_database.h"

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

constexpr int kLayers = 12;
constexpr int kModules = kLayers * kLayers;
constexpr int kChildren = 12;
const QString kMap = QStringLiteral("map");
const QString kSheet = QStringLiteral("sheet");

// The lens root, 12 layers of 12 modules each, and every further node a unit of one of the
// modules in turn, placed as the layout places them.
QList<MapNode> analysedSheet(int count, NodeMeasurer& measurer) {
  const auto parentOf = [](int i) {
    if (i <= kLayers) return 0;
    if (i <= kLayers + kModules) return (i - kLayers - 1) / kLayers + 1;
    return (i - kLayers - kModules - 1) % kModules + kLayers + 1;
  };
  QList<MapNode> nodes;
  nodes.reserve(count);
  for (int i = 0; i < count; ++i) {
    MapNode node = bench::analysedPart(i, i > 0 ? std::optional<int>(parentOf(i)) : std::nullopt);
    node.mapId = kMap;
    node.sheetId = kSheet;
    nodes << node;
  }
  QHash<QString, MapNode> placed;
  for (const MapNode& node : placeUnpositionedNodes(nodes, nodes.first().id, measurer)) placed.insert(node.id, node);
  for (MapNode& node : nodes) node = placed.value(node.id, node);
  return nodes;
}

// An unlocked database with the analysed map, its run in the journal and the map's history.
struct AnalysedMap : bench::UnlockedDatabase {
  explicit AnalysedMap(int count) {
    bench::ensureGuiApplication();
    store.insertMapDocument(bench::benchmarkMap({analysedSheet(count, measurer)}));
    run.id = QStringLiteral("run-1");
    run.rootPath = QStringLiteral("/projects/shop");
    run.perspective = QStringLiteral("architecture");
    run.modelId = QStringLiteral("qwen3.8:27b");
    run.maxLevel = 3;
    run.startedAt = QDateTime::fromSecsSinceEpoch(1'764'547'200, Qt::UTC);
    run.state = AnalysisRunState::finished;
    run.mapId = kMap;
    run.sheetId = kSheet;
    run.limits = {{QStringLiteral("maxChildrenPerNode"), 12}};
    AnalysisRunNode root;
    root.key = QStringLiteral("root");
    AnalysisJournal(store).createRun(run, root);
    for (int c = 1; c <= kChildren; ++c)
      proposals.children.push_back({QStringLiteral("unit.new%1").arg(c), QStringLiteral("unit"), QStringLiteral("New part %1").arg(c),
                                    QStringLiteral("Something new."), {QStringLiteral("src/new_%1.cpp").arg(c)}});
  }

  ManualSession session() const {
    return {run, lensInfo(AnalysisLens::architecture), QStringLiteral("shop"), AiSettings::defaults(), QStringLiteral("Qwen")};
  }

  NodeMeasurer measurer;
  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
  AnalysisRun run;
  ManualProposals proposals;
  // The first module, whose units are already on the sheet.
  QString nodeId = QStringLiteral("n%1").arg(kLayers + 1);
};

bool undo(AnalysedMap& map, benchmark::State& state, bool applied) {
  if (!applied) {
    state.SkipWithError("nothing was written");
    return false;
  }
  map.histories.history(kMap).undo();
  return true;
}

void BM_ManualApplyTwelveChildren(benchmark::State& state) {
  AnalysedMap map(int(state.range(0)));
  auto expansion = std::make_shared<ManualExpansion>(ManualExpansionServices{.database = &map.store, .histories = &map.histories},
                                                     kMap, kSheet, map.nodeId, map.session(), nullptr, nullptr, nullptr);
  for (auto _ : state) {
    const ManualApplyOutcome outcome = test::awaitTask(expansion->apply(map.proposals, map.measurer, &map.histories.history(kMap)));
    state.PauseTiming();
    const bool applied = std::holds_alternative<ManualApplied>(outcome) &&
                         std::get<ManualApplied>(outcome).outcome.createdInOrder.size() == kChildren;
    if (!undo(map, state, applied)) break;
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManualApplyTwelveChildren)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_LoadAndApplyTheSameEditsFloor(benchmark::State& state) {
  AnalysedMap map(int(state.range(0)));
  const auto checked = checkManualNode(map.store, lensInfo(AnalysisLens::architecture), kMap, map.nodeId, kSheet);
  const ManualNode& found = std::get<ManualNode>(checked);
  const ManualMergePlan plan = planManualMerge(map.session(), found.tree, found.node, map.proposals.children, 0);
  for (auto _ : state) {
    const MapDocument document = map.store.loadMapDocument(kMap);
    NodeMeasurer measurer = map.measurer;
    EditBatchInput input{.edits = plan.merge.edits, .reservedAttributes = plan.attributes, .modelName = QStringLiteral("Qwen"),
                         .sheetId = kSheet};
    const EditBatchOutcome outcome = test::awaitTask(applyEditBatch(
        map.store, [](int) { return QStringLiteral("Extend"); }, std::move(input), document, measurer, map.histories.queue(kMap),
        &map.histories.history(kMap)));
    state.PauseTiming();
    if (!undo(map, state, outcome.createdInOrder.size() == kChildren)) break;
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadAndApplyTheSameEditsFloor)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
} // namespace corvane
