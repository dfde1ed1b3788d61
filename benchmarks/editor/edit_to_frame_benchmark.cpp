// From what the user does to the canvas's next painted frame, through the map editor screen on
// a real encrypted database, offscreen: a rename as the rename action builds it, a fold, an added
// child and a delete as their actions build them, opening the screen, choosing another sheet's
// tab, and collapsing or expanding every branch in one batch (right after the last such batch, or
// after an edit in between).
// Sheets of six children a node or all under the root, every node with its own title, placed as
// the position back-fill leaves them or (a map that arrived after the back-fill ran) unplaced,
// so that every layout places them beside their parents. The floors are measured in the same run: the push with the
// document's reload, and the load of the map.
#include "sheet_fixture.h"

#include "articles/search/embedding_progress.h"
#include "articles/search/text_match_search.h"
#include "editor/actions/editor_clipboard.h"
#include "editor/actions/new_child_node.h"
#include "editor/actions/node_edit_context.h"
#include "editor/screen/find_in_map_controllers.h"
#include "editor/screen/sheet_measurers.h"
#include "editor/screen/ui/map_editor_canvas.h"
#include "editor/screen/ui/map_editor_screen.h"
#include "editor/screen/ui/sheet_tabs.h"
#include "model/commands/command_batch.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/insertion_context.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/toggle_collapse_command.h"
#include "model/commands/undo_histories.h"
#include "model/unpositioned_placement.h"
#include "storage/store/maps/map_document_provider.h"
#include "unlocked_database.h"
#include "view/ui/canvas/kept_edge_layers.h"
#include "view/ui/canvas/map_canvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace corvane {
namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "edit_to_frame_benchmark";
  static char* argv[] = {name, nullptr};
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: at exit Qt's own globals are gone before a static application would be.
  new QApplication(argc, argv);
}

enum class Shape { sixChildren, flat };

enum class Places { stored, none };

// Two sheets of `count` nodes of the same shape, every node with its own title, placed as the
// back-fill places them or not at all.
MapDocument generatedMap(int count, Shape shape, Places places) {
  const int fanOut = shape == Shape::flat ? count : 6;
  const MapDocument map = bench::benchmarkMap({bench::generatedSheet(count, {QStringLiteral("first"), fanOut, true}),
                                               bench::generatedSheet(count, {QStringLiteral("second"), fanOut, true})});
  if (places == Places::none) return map;
  NodeMeasurer measurer(QApplication::font());
  return placeUnpositionedDocumentNodes(map, measurer);
}

// The editor's services over a fresh encrypted database holding the map, as the application
// wires them, and a window that shows the screen.
struct Editor : bench::UnlockedDatabase {
  Editor(int count, Shape shape, Places places) {
    ensureApplication();
    const MapDocument map = generatedMap(count, shape, places);
    // The maintenance pass runs once per opening of the database: done before anything is timed.
    // An unplaced map arrives after it, as one received or imported meanwhile does.
    if (places == Places::stored) store.insertMapDocument(map);
    finishMaintenance();
    if (places == Places::none) store.insertMapDocument(map);
    settle();
  }
  ~Editor() { close(); }

  void open() {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    MapEditorServices services{histories, clipboard, measurers, nullptr, {}, &searches, &progress};
    services.edgeLayers = &edgeLayers;
    screen = new MapEditorScreen(std::move(services), mapId, QStringLiteral("Benchmark"));
    layout->addWidget(screen);
    window->resize(1400, 900);
    window->show();
  }
  void close() {
    window.reset();
    settle();
  }
  void finishMaintenance() {
    bool finished = false;
    const QObject listening;
    QObject::connect(&store, &AppDatabase::maintenanceFinished, &listening, [&finished] { finished = true; });
    store.startMaintenance(QApplication::font());
    QElapsedTimer limit;
    limit.start();
    while (!finished && limit.elapsed() < 600'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!finished) throw std::runtime_error("the maintenance pass did not finish");
  }
  // Runs the event loop for `ms` milliseconds, as while the user looks at the screen.
  static void idleFor(int ms) {
    QElapsedTimer passed;
    passed.start();
    while (passed.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  MapCanvas* canvas() const {
    MapEditorCanvas* page = screen ? screen->canvasPage() : nullptr;
    return page ? page->canvas() : nullptr;
  }
  // Runs the event loop until the canvas page of `sheetIndex` has painted a frame after `since`.
  void untilPainted(int sheetIndex, const MapCanvas* before, int since) {
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 60'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      const MapCanvas* shown = canvas();
      if (shown && screen->shownSheetIndex() == sheetIndex &&
          (shown != before ? shown->paintedFrameCount() > 0 : shown->paintedFrameCount() > since))
        return;
    }
    throw std::runtime_error("the canvas did not paint within a minute");
  }
  // Pushes `command` and waits for the frame that shows it.
  void pushAndPaint(const EditCommandPtr& command) {
    const MapCanvas* shown = canvas();
    const int since = shown->paintedFrameCount();
    histories.history(mapId).push(command);
    untilPainted(screen->shownSheetIndex(), shown, since);
  }

  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
  EditorClipboard clipboard;
  SheetMeasurers measurers;
  KeptEdgeLayers edgeLayers;
  EmbeddingProgressNotifier progress;
  FindInMapControllers searches{
      [](const QString&, const QString&) { return std::make_unique<TextMatchSearch>(); },
      [this](const QString& id, const QString& sheetId) { return documents.document(id).nodesOnSheet(sheetId); },
      progress};
  const QString mapId = QStringLiteral("map");
  std::unique_ptr<QWidget> window;
  QPointer<MapEditorScreen> screen;
};

Shape shapeOf(const benchmark::State& state) { return state.range(1) == 0 ? Shape::sixChildren : Shape::flat; }
Places placesOf(const benchmark::State& state) { return state.range(2) == 1 ? Places::stored : Places::none; }

// The node in the middle of the sheet's nodes, in the document's order.
const MapNode& middleNodeOnSheet(const MapDocument& document, const QString& sheetId) {
  qsizetype onSheet = 0;
  for (const MapNode& node : document.nodes) onSheet += node.sheetId == sheetId ? 1 : 0;
  qsizetype seen = 0;
  for (const MapNode& node : document.nodes)
    if (node.sheetId == sheetId && seen++ == onSheet / 2) return node;
  throw std::runtime_error("the sheet has no nodes");
}

// A rename of the node in the middle of the shown sheet, as the rename action builds it.
void BM_RenameToFrame(benchmark::State& state) {
  Editor editor(int(state.range(0)), shapeOf(state), placesOf(state));
  editor.open();
  editor.untilPainted(0, nullptr, 0);
  int round = 0;
  for (auto _ : state) {
    MapEditorCanvas& page = *editor.screen->canvasPage();
    // The node the user would have selected, found without copying the sheet.
    const MapDocument& document = page.document();
    const MapNode& node = middleNodeOnSheet(document, page.shownSheet().id);
    editor.pushAndPaint(std::make_shared<RenameNodeCommand>(
        editor.store, node, QStringLiteral("Renamed %1").arg(++round),
        page.editContext()));
  }
}

// Edits of the shown sheet, each prepared untimed by `prepare` and timed from its push until the
// frame that shows it.
void timePreparedEdits(benchmark::State& state, const std::function<EditCommandPtr(Editor&, MapEditorCanvas&)>& prepare) {
  Editor editor(int(state.range(0)), shapeOf(state), placesOf(state));
  editor.open();
  editor.untilPainted(0, nullptr, 0);
  for (auto _ : state) {
    state.PauseTiming();
    const EditCommandPtr command = prepare(editor, *editor.screen->canvasPage());
    state.ResumeTiming();
    editor.pushAndPaint(command);
  }
}

// Folding (then, next round, unfolding) one branch in the middle of the sheet, as the fold
// action pushes it. Only the tree shape has branches below the root's children.
void BM_FoldToFrame(benchmark::State& state) {
  timePreparedEdits(state, [](Editor& editor, MapEditorCanvas& page) -> EditCommandPtr {
    return std::make_shared<ToggleCollapseCommand>(editor.store, bench::middleParent(page.shownNodes()));
  });
}

// Folding (then, next round, unfolding) the branch that holds the sheet's top-most node below
// the root's children: the sheet shifts into its margin, so every node shown moves.
void BM_EdgeFoldToFrame(benchmark::State& state) {
  timePreparedEdits(state, [](Editor& editor, MapEditorCanvas& page) -> EditCommandPtr {
    const QList<MapNode> nodes = page.shownNodes();
    const QString rootId = page.shownSheet().rootNodeId;
    const MapNode* top = nullptr;
    for (const MapNode& node : nodes)
      if (node.parentId && *node.parentId != rootId && node.hasPosition() && (!top || *node.positionY < *top->positionY))
        top = &node;
    if (!top) throw std::runtime_error("no node below the root's children has a place");
    for (const MapNode& node : nodes)
      if (node.id == *top->parentId) return std::make_shared<ToggleCollapseCommand>(editor.store, node);
    throw std::runtime_error("the top-most node's parent is not on the sheet");
  });
}

// Adding a child to the node in the middle of the sheet as the add action builds it: placed
// among the sheet's nodes, with the realign of its new siblings.
void BM_AddChildToFrame(benchmark::State& state) {
  int round = 0;
  timePreparedEdits(state, [&round](Editor& editor, MapEditorCanvas& page) -> EditCommandPtr {
    const NodeEditContext sheet = page.editContext();
    const MapNode& parent = middleNodeOnSheet(page.document(), page.shownSheet().id);
    const InsertionContext context =
        prepareInsertion(editor.store, page.measurer(), sheet.rootNodeId, parent.id, sheet.sheetNodes, sheet.laidOut);
    MapNode child = newChildNode(parent, QStringLiteral("Added %1").arg(++round));
    QList<MapNode> withChild = context.nodes;
    withChild.append(child);
    for (const MapNode& placed : placeUnpositionedNodes(withChild, sheet.rootNodeId, page.measurer()))
      if (placed.id == child.id) child = placed;
    return context.addChildCommand(editor.store, child);
  });
}

// Deleting a leaf near the middle of the sheet as the delete action builds it, with the realign
// of its parent's remaining children.
EditCommandPtr middleNodeDelete(Editor& editor, MapEditorCanvas& page) {
  const NodeEditContext sheet = page.editContext();
  const MapNode node = middleNodeOnSheet(page.document(), page.shownSheet().id);
  return appendParentRealign(std::make_shared<DeleteNodeCommand>(editor.store, node), editor.store, node,
                             page.measurer(), sheet.rootNodeId, sheet.sheetNodes, sheet.laidOut);
}

void BM_DeleteToFrame(benchmark::State& state) { timePreparedEdits(state, middleNodeDelete); }

// The same delete as the first edit after the screen opened and painted its first frame, half a
// second later (the user picks the node): the canvas's first patch of a sheet it has just shown.
// (The store's document stays loaded between openings, as in the application.)
void BM_FirstDeleteAfterOpenToFrame(benchmark::State& state) {
  Editor editor(int(state.range(0)), shapeOf(state), placesOf(state));
  for (auto _ : state) {
    state.PauseTiming();
    editor.open();
    editor.untilPainted(0, nullptr, 0);
    Editor::idleFor(500);
    const EditCommandPtr command = middleNodeDelete(editor, *editor.screen->canvasPage());
    state.ResumeTiming();
    editor.pushAndPaint(command);
    state.PauseTiming();
    editor.close();
    state.ResumeTiming();
  }
}

// The floor of the rename: the same push with the reload of the document, without a screen.
void BM_RenamePushAndReloadFloor(benchmark::State& state) {
  Editor editor(int(state.range(0)), shapeOf(state), placesOf(state));
  editor.documents.document(editor.mapId);
  int round = 0;
  for (auto _ : state) {
    const MapDocument current = editor.documents.document(editor.mapId);
    const MapNode& node = current.nodes[current.nodes.size() / 4];
    editor.histories.history(editor.mapId)
        .push(std::make_shared<RenameNodeCommand>(editor.store, node, QStringLiteral("Renamed %1").arg(++round)));
    benchmark::DoNotOptimize(editor.documents.document(editor.mapId).nodes.size());
  }
}

// Opening the screen until its first frame, the sheet's measurer warm as in the application. With
// `keptImages` the sheet's connector image stays too, as the application keeps it (the map was
// opened once before); without, none is kept (the first opening after a start).
void timeOpenings(benchmark::State& state, bool keptImages) {
  Editor editor(int(state.range(0)), shapeOf(state), placesOf(state));
  editor.open();
  editor.untilPainted(0, nullptr, 0);
  editor.close();
  for (auto _ : state) {
    state.PauseTiming();
    if (!keptImages) editor.edgeLayers = KeptEdgeLayers();
    state.ResumeTiming();
    editor.open();
    editor.untilPainted(0, nullptr, 0);
    state.PauseTiming();
    editor.close();
    state.ResumeTiming();
  }
}

void BM_OpenToFrame(benchmark::State& state) { timeOpenings(state, true); }
void BM_FirstOpenToFrame(benchmark::State& state) { timeOpenings(state, false); }

// The floor of the opening: loading the map's document from the store.
void BM_LoadFloor(benchmark::State& state) {
  Editor editor(int(state.range(0)), shapeOf(state), placesOf(state));
  for (auto _ : state) benchmark::DoNotOptimize(editor.store.loadMapDocument(editor.mapId).nodes.size());
}

// Choosing the other sheet's tab until that sheet has painted; each sheet has been shown before.
void BM_SheetSwitchToFrame(benchmark::State& state) {
  Editor editor(int(state.range(0)), shapeOf(state), placesOf(state));
  editor.open();
  editor.untilPainted(0, nullptr, 0);
  for (int index : {1, 0}) {
    editor.screen->sheetTabs()->findChild<SheetTab*>(QStringLiteral("sheet_tab_%1").arg(index))->click();
    editor.untilPainted(index, nullptr, 0);
  }
  int index = 0;
  for (auto _ : state) {
    index = 1 - index;
    const MapCanvas* before = editor.canvas();
    editor.screen->sheetTabs()->findChild<SheetTab*>(QStringLiteral("sheet_tab_%1").arg(index))->click();
    editor.untilPainted(index, before, 0);
  }
}

// Collapsing (then, next round, expanding) every node with children in one batch. With
// `editBetween`, a rename before each round (untimed, painted) leaves the canvas nothing to fold
// back to: each round is a first collapse or expand.
void timeCollapseAllExpandAll(benchmark::State& state, bool editBetween) {
  Editor editor(int(state.range(0)), shapeOf(state), placesOf(state));
  editor.open();
  editor.untilPainted(0, nullptr, 0);
  int round = 0;
  for (auto _ : state) {
    // Timed from the push: no action builds this batch, so building it is no part of the wait.
    state.PauseTiming();
    MapEditorCanvas& page = *editor.screen->canvasPage();
    if (editBetween) {
      const MapNode& renamed = middleNodeOnSheet(page.document(), page.shownSheet().id);
      editor.pushAndPaint(std::make_shared<RenameNodeCommand>(
          editor.store, renamed, QStringLiteral("Renamed %1").arg(++round), page.editContext()));
    }
    const QList<MapNode> nodes = page.shownNodes();
    QSet<QString> parents;
    for (const MapNode& node : nodes)
      if (node.parentId) parents.insert(*node.parentId);
    QList<EditCommandPtr> steps;
    for (const MapNode& node : nodes)
      if (parents.contains(node.id)) steps.append(std::make_shared<ToggleCollapseCommand>(editor.store, node));
    const auto batch = std::make_shared<CommandBatch>(QStringLiteral("Collapse all"), steps);
    state.ResumeTiming();
    editor.pushAndPaint(batch);
  }
}

void BM_CollapseAllExpandAllToFrame(benchmark::State& state) { timeCollapseAllExpandAll(state, false); }
void BM_CollapseAllExpandAllAfterAnEditToFrame(benchmark::State& state) { timeCollapseAllExpandAll(state, true); }

void sizesAndShapes(benchmark::internal::Benchmark* b, std::initializer_list<int> sizes) {
  for (int placed : {1, 0})
    for (int shape : {0, 1})
      for (int size : sizes) b->Args({size, shape, placed});
  b->ArgNames({"nodes", "flat", "placed"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RenameToFrame)->Apply([](auto* b) { sizesAndShapes(b, {1'000, 10'000, 50'000}); });
BENCHMARK(BM_FoldToFrame)->Apply([](auto* b) {
  for (int placed : {1, 0})
    for (int size : {10'000, 50'000}) b->Args({size, 0, placed});
  b->ArgNames({"nodes", "flat", "placed"})->Unit(benchmark::kMillisecond)->UseRealTime();
});
BENCHMARK(BM_EdgeFoldToFrame)->Apply([](auto* b) {
  for (int size : {10'000, 50'000}) b->Args({size, 0, 1});
  b->ArgNames({"nodes", "flat", "placed"})->Unit(benchmark::kMillisecond)->UseRealTime();
});
BENCHMARK(BM_AddChildToFrame)->Apply([](auto* b) { sizesAndShapes(b, {10'000, 50'000}); });
BENCHMARK(BM_DeleteToFrame)->Apply([](auto* b) { sizesAndShapes(b, {10'000, 50'000}); });
BENCHMARK(BM_FirstDeleteAfterOpenToFrame)->Apply([](auto* b) { sizesAndShapes(b, {10'000, 50'000}); });
BENCHMARK(BM_RenamePushAndReloadFloor)->Apply([](auto* b) { sizesAndShapes(b, {1'000, 10'000, 50'000}); });
BENCHMARK(BM_OpenToFrame)->Apply([](auto* b) { sizesAndShapes(b, {1'000, 10'000, 50'000, 100'000}); });
BENCHMARK(BM_FirstOpenToFrame)->Apply([](auto* b) { sizesAndShapes(b, {1'000, 10'000, 50'000, 100'000}); });
BENCHMARK(BM_LoadFloor)->Apply([](auto* b) { sizesAndShapes(b, {1'000, 10'000, 50'000, 100'000}); });
BENCHMARK(BM_SheetSwitchToFrame)->Apply([](auto* b) { sizesAndShapes(b, {1'000, 10'000, 50'000, 100'000}); });
BENCHMARK(BM_CollapseAllExpandAllToFrame)->Apply([](auto* b) { sizesAndShapes(b, {10'000}); });
BENCHMARK(BM_CollapseAllExpandAllAfterAnEditToFrame)->Apply([](auto* b) { sizesAndShapes(b, {10'000}); });

} // namespace
} // namespace corvane
