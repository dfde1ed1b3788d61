// Edits on the editing road as the editor runs them, up to the document provider's change notice:
// build the command from the current document, push it onto the map's history (its writes in one
// transaction on a real encrypted database), and read the reloaded document. A rename on maps of
// 1,000 and 10,000 nodes; a leaf delete and an added child (each with the realign of the parent's
// children its action adds), a fold, and a collapse-all or expand-all of every branch in one batch
// on two sheets of 10,000 and 50,000 nodes, six children a node or all under the root, every node
// with its own title and a stored place.
#include "sheet_fixture.h"
#include "unlocked_database.h"

#include "editor/actions/new_child_node.h"
#include "model/commands/command_batch.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/insertion_context.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/toggle_collapse_command.h"
#include "model/commands/undo_histories.h"
#include "model/unpositioned_placement.h"
#include "storage/store/maps/map_document_provider.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>

namespace corvane {
namespace {

// A map of `count` nodes in a fresh encrypted database, with its document provider and histories.
struct EditRoad : bench::UnlockedDatabase {
  explicit EditRoad(int count) {
    bench::ensureGuiApplication();
    store.insertMapDocument(bench::benchmarkMap({bench::generatedSheet(count)}));
  }
  explicit EditRoad(const MapDocument& map) {
    bench::ensureGuiApplication();
    store.insertMapDocument(map);
  }
  // Renames the node in the middle of the sheet through the map's history.
  void rename(const MapDocument& current) {
    const MapNode& node = current.nodes[current.nodes.size() / 2];
    histories.history(mapId).push(std::make_shared<RenameNodeCommand>(store, node, QStringLiteral("Renamed %1").arg(++round)));
  }

  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
  const QString mapId = QStringLiteral("map");
  int round = 0;
};

void BM_RenameFromPushToReloadedDocument(benchmark::State& state) {
  EditRoad road(int(state.range(0)));
  road.documents.document(road.mapId);
  for (auto _ : state) {
    road.rename(road.documents.document(road.mapId));
    const MapDocument reloaded = road.documents.document(road.mapId);
    benchmark::DoNotOptimize(reloaded.nodes.size());
  }
}
BENCHMARK(BM_RenameFromPushToReloadedDocument)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The same rename without the reload: the command's own write, stamp and bookkeeping.
void BM_RenamePushOnly(benchmark::State& state) {
  EditRoad road(int(state.range(0)));
  const MapDocument current = road.documents.document(road.mapId);
  for (auto _ : state) road.rename(current);
}
BENCHMARK(BM_RenamePushOnly)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Two placed sheets of `count` nodes, six children a node or (`flat`) all under the root, every
// node with its own title: the map of the editor's frame benchmarks.
MapDocument placedMap(int count, bool flat) {
  const int fanOut = flat ? count : 6;
  const MapDocument map = bench::benchmarkMap({bench::generatedSheet(count, {QStringLiteral("first"), fanOut, true}),
                                               bench::generatedSheet(count, {QStringLiteral("second"), fanOut, true})});
  NodeMeasurer measurer(QGuiApplication::font());
  return placeUnpositionedDocumentNodes(map, measurer);
}

// The first sheet of the map: its root and its nodes, in the document's order.
struct FirstSheet {
  explicit FirstSheet(const MapDocument& document)
      : rootId(document.sheets.first().rootNodeId), nodes(document.nodesOnSheet(document.sheets.first().id)) {}
  QString rootId;
  QList<MapNode> nodes;
};

// Pushes the command `prepare` builds (untimed) from the current document, timed until the
// provider's change notice and the reloaded document read.
void timeEdits(benchmark::State& state, const std::function<EditCommandPtr(EditRoad&, const FirstSheet&, NodeMeasurer&)>& prepare) {
  EditRoad road(placedMap(int(state.range(0)), state.range(1) == 1));
  // Warm, and keeping sizes by node id, as the canvas's measurer of a shown sheet is.
  NodeMeasurer measurer(QGuiApplication::font());
  measurer.keepSizesById();
  {
    const FirstSheet shown(road.documents.document(road.mapId));
    for (const MapNode& node : shown.nodes) measurer.measure(node, node.id == shown.rootId);
  }
  int notices = 0;
  const QObject listening;
  QObject::connect(&road.documents, &MapDocumentProvider::changed, &listening, [&notices] { ++notices; });
  // Made and dropped while the clock is stopped: a sheet's copy costs more than some edits.
  std::optional<FirstSheet> sheet;
  EditCommandPtr command;
  MapDocument reloaded;
  for (auto _ : state) {
    state.PauseTiming();
    reloaded = {};
    sheet.emplace(road.documents.document(road.mapId));
    command = prepare(road, *sheet, measurer);
    const int before = notices;
    state.ResumeTiming();
    road.histories.history(road.mapId).push(command);
    reloaded = road.documents.document(road.mapId);
    benchmark::DoNotOptimize(reloaded.nodes.size());
    if (notices == before) throw std::runtime_error("the push brought no change notice");
  }
}

void BM_DeleteLeafFromPushToReloadedDocument(benchmark::State& state) {
  timeEdits(state, [](EditRoad& road, const FirstSheet& sheet, NodeMeasurer& measurer) -> EditCommandPtr {
    const MapNode& node = sheet.nodes[sheet.nodes.size() / 2];
    return appendParentRealign(std::make_shared<DeleteNodeCommand>(road.store, node), road.store, node, measurer,
                               sheet.rootId, sheet.nodes);
  });
}

void BM_AddChildFromPushToReloadedDocument(benchmark::State& state) {
  timeEdits(state, [](EditRoad& road, const FirstSheet& sheet, NodeMeasurer& measurer) -> EditCommandPtr {
    const MapNode& parent = sheet.nodes[sheet.nodes.size() / 2];
    const InsertionContext context = prepareInsertion(road.store, measurer, sheet.rootId, parent.id, sheet.nodes);
    MapNode child = newChildNode(parent, QStringLiteral("Added %1").arg(++road.round));
    QList<MapNode> withChild = context.nodes;
    withChild.append(child);
    for (const MapNode& placed : placeUnpositionedNodes(withChild, sheet.rootId, measurer))
      if (placed.id == child.id) child = placed;
    return context.addChildCommand(road.store, child);
  });
}

// Folding, and next round unfolding, one branch in the middle of the tree.
void BM_FoldFromPushToReloadedDocument(benchmark::State& state) {
  timeEdits(state, [](EditRoad& road, const FirstSheet& sheet, NodeMeasurer&) -> EditCommandPtr {
    return std::make_shared<ToggleCollapseCommand>(road.store, bench::middleParent(sheet.nodes));
  });
}

// Collapsing, and next round expanding, every node with children in one batch.
void BM_CollapseAllFromPushToReloadedDocument(benchmark::State& state) {
  timeEdits(state, [](EditRoad& road, const FirstSheet& sheet, NodeMeasurer&) -> EditCommandPtr {
    QSet<QString> parents;
    for (const MapNode& node : sheet.nodes)
      if (node.parentId) parents.insert(*node.parentId);
    QList<EditCommandPtr> steps;
    for (const MapNode& node : sheet.nodes)
      if (parents.contains(node.id)) steps.append(std::make_shared<ToggleCollapseCommand>(road.store, node));
    return std::make_shared<CommandBatch>(QStringLiteral("Collapse all"), steps);
  });
}

void sizesAndShapes(benchmark::internal::Benchmark* b, bool withFlat) {
  for (int flat = 0; flat <= (withFlat ? 1 : 0); ++flat)
    for (int size : {10'000, 50'000}) b->Args({size, flat});
  b->ArgNames({"nodes", "flat"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_DeleteLeafFromPushToReloadedDocument)->Apply([](auto* b) { sizesAndShapes(b, true); });
BENCHMARK(BM_AddChildFromPushToReloadedDocument)->Apply([](auto* b) { sizesAndShapes(b, true); });
BENCHMARK(BM_FoldFromPushToReloadedDocument)->Apply([](auto* b) { sizesAndShapes(b, false); });
BENCHMARK(BM_CollapseAllFromPushToReloadedDocument)->Apply([](auto* b) { sizesAndShapes(b, true); });

} // namespace
} // namespace corvane
