#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/frame/message_bar.h"
#include "app/frame/page_stack.h"
#include "editor/screen/branch_colours.h"
#include "editor/screen/find_in_map_controller.h"
#include "editor/screen/ui/entry_popup.h"
#include "editor/screen/ui/find_in_map_bar.h"
#include "editor/screen/ui/map_info_dialog.h"
#include "editor/screen/ui/menu_entry.h"
#include "editor/screen/ui/sheet_tabs.h"
#include "map_editor_screen_fixture.h"
#include "model/commands/command_batch.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/toggle_collapse_command.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "view/canvas/map_view_state_store.h"
#include "view/canvas/saved_view_keeper.h"
#include "view/ui/canvas/map_canvas.h"

#include <QDialog>
#include <QThread>

#include <sqlcipher/sqlite3.h>

#include <atomic>

namespace corvane::test {
namespace {

class MapEditorScreenTest : public MapEditorScreenFixture {
 protected:
  void lastViewed(const QString& mapId, const QString& sheetId) {
    SqlMapViewStateStore(db()).saveViewRow(mapId, sheetId, SavedView{});
  }
  QToolButton* button(const char* name) { return find<QToolButton>(QLatin1String(name)); }
  void clickBarAction() {
    auto* action = screen->messages().currentBar()->findChild<QPushButton*>("message_bar_action");
    ASSERT_NE(action, nullptr);
    action->click();
    settle();
  }
  MapInfoDialog* openInfo() {
    button("map_editor_info")->click();
    settle();
    return screen->findChild<MapInfoDialog*>();
  }
  QStringList edgeColours(const QString& mapId = "m") { return document(mapId).displayOptions.edgeColorConfiguration; }
};

TEST_F(MapEditorScreenTest, SheetTabsShowOnlyWithTwoSheetsAndOpenOnTheLastViewedOne) {
  insertTwoSheetMap();
  lastViewed("m", "s");
  open("m");
  EXPECT_EQ(find<SheetTabs>("sheet_tabs"), nullptr);
  EXPECT_EQ(screen->shownSheetIndex(), 0);
  EXPECT_EQ(find<QLabel>("map_editor_title")->text(), "Map m");

  struct Case {
    const char* name;
    std::optional<QString> lastViewedSheet;
    int shown;
  };
  for (const Case& c : {Case{"the second sheet was viewed last", "s2", 1}, Case{"a sheet that is gone", "gone", 0}}) {
    SCOPED_TRACE(c.name);
    closeWindow(); // a page that goes saves its view, which would count as viewed last
    db().execute("DELETE FROM map_view_states");
    lastViewed("two", *c.lastViewedSheet);
    open("two");
    auto* tabs = find<SheetTabs>("sheet_tabs");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->titles(), QStringList({"First", "Second"}));
    EXPECT_EQ(tabs->selectedIndex(), c.shown);
    EXPECT_EQ(screen->shownSheetIndex(), c.shown);
    EXPECT_EQ(page().shownSheet().id, c.shown == 1 ? "s2" : "s1");
  }

  // Choosing a tab shows that sheet on a page of its own; the strip stays, so that the tabs can
  // move to their new colours.
  QPointer<MapEditorCanvas> first = screen->canvasPage();
  QPointer<SheetTabs> strip = find<SheetTabs>("sheet_tabs");
  auto* second = find<SheetTab>("sheet_tab_1");
  const QColor before = second->fill();
  second->click();
  settle();
  EXPECT_EQ(screen->shownSheetIndex(), 1);
  EXPECT_EQ(page().shownSheet().id, "s2");
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(find<SheetTabs>("sheet_tabs"), strip.data());
  EXPECT_TRUE(waitUntil([&] { return second->fill() != before && second->fill().alphaF() > 0.17; },
                        std::chrono::milliseconds(2000)));
}

TEST_F(MapEditorScreenTest, OpeningStampsTheMapOpenedAndStatesShowInPlaceOfTheCanvas) {
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  open("m");
  EXPECT_GE(std::get<qint64>(value("SELECT last_opened FROM maps WHERE id = 'm'")), before);
  EXPECT_NE(screen->canvasPage(), nullptr);

  db().execute(
      "INSERT INTO maps (id, title, source_format, created_at, modified_at) "
      "VALUES ('bare', 'Bare', 'native', 1, 1)");
  open("bare", "Bare map");
  EXPECT_EQ(find<QLabel>("map_editor_message")->text(), "No sheets in this map");
  EXPECT_EQ(screen->canvasPage(), nullptr);

  open("missing", "Missing map");
  const QString shown = find<QLabel>("map_editor_message")->text();
  EXPECT_TRUE(shown.startsWith("Error loading map:\n")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("not found")) << shown.toStdString();
  EXPECT_EQ(find<QLabel>("map_editor_title")->text(), "Missing map");
  EXPECT_FALSE(button("map_editor_info")->isEnabled());
}

TEST_F(MapEditorScreenTest, AMapOpenedAgainIsLaidOutWithoutMeasuringAfresh) {
  open("m");
  const QString sheetId = page().shownSheet().id;
  NodeMeasurer& measurer = measurers.measurer(sheetId);
  // One size more than the sheet needs tells this measurer's counts from a fresh one's.
  MapNode extra = page().shownNodes().first();
  extra.id = QStringLiteral("not on the sheet");
  extra.text = QStringLiteral("Measured once");
  measurer.measure(extra, false);
  const qsizetype measured = measurer.freshMeasureCount();
  EXPECT_GT(measured, 1);
  closeWindow();
  // The new page reads the map's AI badges again; the sheet's measurer keeps its sizes.
  open("m");
  EXPECT_EQ(measurer.freshMeasureCount(), measured);
}

TEST_F(MapEditorScreenTest, UndoAndRedoTooltipsFollowTheHistory) {
  open();
  EXPECT_EQ(button("map_editor_undo")->toolTip(), "Nothing to undo");
  EXPECT_FALSE(button("map_editor_undo")->isEnabled());
  button("map_editor_auto_align")->click();
  settle();
  EXPECT_EQ(message(), "Layout reset");
  EXPECT_EQ(button("map_editor_undo")->toolTip(), "Undo: Auto-align layout");
  EXPECT_EQ(button("map_editor_redo")->toolTip(), "Nothing to redo");
  button("map_editor_undo")->click();
  settle();
  EXPECT_EQ(button("map_editor_undo")->toolTip(), "Nothing to undo");
  EXPECT_EQ(button("map_editor_redo")->toolTip(), "Redo: Auto-align layout");
  EXPECT_TRUE(button("map_editor_redo")->isEnabled());
  button("map_editor_redo")->click();
  settle();
  EXPECT_EQ(history().nextUndoLabel(), "Auto-align layout");
}

TEST_F(MapEditorScreenTest, TheMapAiMenuOffersItsEntriesDisabledWithTheReason) {
  open();
  button("map_editor_ai_menu")->click();
  settle();
  auto* menu = screen->findChild<EntryPopup*>("map_ai_menu");
  ASSERT_NE(menu, nullptr);
  QStringList shown;
  for (auto* item : menu->findChildren<MenuEntryItem*>()) {
    shown << item->key() + ": " + item->label();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->subtitleLine(), "AI is not available yet");
  }
  EXPECT_EQ(shown, QStringList({"extend: Extend map with AI", "chat: Chat about map with AI"}));
  menu->close();
  settle();
  EXPECT_EQ(screen->findChild<EntryPopup*>("map_ai_menu"), nullptr);
}

TEST_F(MapEditorScreenTest, TheLayoutResetUndoTakesBackOnlyItsOwnEntry) {
  open();
  db().execute("UPDATE nodes SET position_x = 999, position_manual = 1 WHERE id = 'b'");
  documents.invalidate("m");
  settle();
  button("map_editor_auto_align")->click();
  settle();
  EXPECT_NE(stored("b").positionX, 999);
  clickBarAction();
  EXPECT_EQ(stored("b").positionX, 999);
  EXPECT_FALSE(history().canUndo());

  button("map_editor_auto_align")->click();
  settle();
  history().push(std::make_shared<ToggleCollapseCommand>(store, stored("a")));
  settle();
  clickBarAction();
  EXPECT_EQ(history().undoList().size(), 2);
  EXPECT_TRUE(stored("a").collapsed);
}

TEST_F(MapEditorScreenTest, ColourBranchesTogglesThePaletteAsOneUndoableEntryFollowingTheDocument) {
  open();
  MapInfoDialog* info = openInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->findChild<QLabel*>("map_info_format")->text(), "Format: native");
  EXPECT_EQ(info->findChild<QLabel*>("map_info_sheets")->text(), "Sheets: 1");
  EXPECT_EQ(info->findChild<QLabel*>("map_info_nodes")->text(), "Nodes: 4");
  QCheckBox* colour = info->colourBranchesSwitch();
  EXPECT_EQ(colour->objectName(), "map-info-colour-branches");
  EXPECT_FALSE(colour->isChecked());

  colour->click();
  settle();
  EXPECT_EQ(edgeColours(), branchPalette());
  EXPECT_TRUE(colour->isChecked());
  EXPECT_EQ(history().nextUndoLabel(), "Colour branches");
  const NodeView* a = page().canvas()->nodeView("a1");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->input().branchColor,
            QColor("#D32F2F")); // a1 lies on the first main branch

  colour->click();
  settle();
  EXPECT_TRUE(edgeColours().isEmpty());
  EXPECT_FALSE(colour->isChecked());

  // Undo from the app bar: the open dialog follows the map's current document.
  button("map_editor_undo")->click();
  settle();
  EXPECT_EQ(edgeColours(), branchPalette());
  EXPECT_TRUE(colour->isChecked());
  history().undo();
  settle();
  EXPECT_TRUE(edgeColours().isEmpty());
  EXPECT_FALSE(colour->isChecked());
}

TEST_F(MapEditorScreenTest, AResetThatCannotBeSavedSaysSoAndOffersNoUndo) {
  open();
  db().execute("CREATE TRIGGER refuse BEFORE UPDATE ON nodes BEGIN SELECT RAISE(ABORT, 'refused'); END");
  button("map_editor_auto_align")->click();
  settle();
  EXPECT_EQ(message(), UndoHistories::writeFailedMessage());
  EXPECT_FALSE(history().canUndo());
  EXPECT_EQ(button("map_editor_undo")->toolTip(), "Nothing to undo");
}

TEST_F(MapEditorScreenTest, LeavingThePageWritesTheViewItWasAboutToSave) {
  open();
  page().canvas()->setAnimationsEnabled(false);
  page().canvas()->zoomIn();
  settle();
  ASSERT_TRUE(page().canvas()->savedViewKeeper()->savePending());
  button("map_editor_back")->click();
  settle();
  EXPECT_EQ(count("map_view_states", "map_id = 'm' AND sheet_id = 's'"), 1);
}

TEST_F(MapEditorScreenTest, BackIsRefusedWhileANodeIsSelectedAndClearsTheSelection) {
  open();
  EXPECT_TRUE(button("map_editor_back")->isVisible());
  page().canvas()->setSelectedNodeId(QStringLiteral("a"));
  button("map_editor_back")->click();
  settle();
  ASSERT_FALSE(screen.isNull());
  EXPECT_FALSE(page().canvas()->selectedNodeId());
  button("map_editor_back")->click();
  settle();
  EXPECT_TRUE(screen.isNull());
  EXPECT_EQ(stack->depth(), 1);
}

TEST_F(MapEditorScreenTest, ADocumentArrivingWhileTheNodeMenuIsOpenIsLaidOutWhenItCloses) {
  open();
  page().setMenuOpen(true);
  history().push(std::make_shared<RenameNodeCommand>(store, stored("a"), QStringLiteral("Renamed")));
  settle();
  EXPECT_TRUE(page().relayoutPending());
  EXPECT_EQ(page().canvas()->nodeView("a")->node().text, "Text of a");
  page().setMenuOpen(false);
  EXPECT_FALSE(page().relayoutPending());
  EXPECT_EQ(page().canvas()->nodeView("a")->node().text, "Renamed");
}

TEST_F(MapEditorScreenTest, ADocumentArrivingDuringADragIsLaidOutOnceTheDragEnds) {
  open();
  MapCanvas* canvas = page().canvas();
  canvas->setAnimationsEnabled(false);
  const QPoint from = canvas->screenPointOf(canvas->sheetLayout().positions.value("b")).toPoint();
  QTest::mousePress(canvas, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 3; ++i) QTest::mouseMove(canvas, from + QPoint(0, 12 * i));
  ASSERT_TRUE(canvas->drag().active());
  history().push(std::make_shared<RenameNodeCommand>(store, stored("a"), QStringLiteral("Renamed meanwhile")));
  settle();
  EXPECT_TRUE(page().relayoutPending());
  EXPECT_EQ(canvas->nodeView("a")->node().text, "Text of a");
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(0, 36));
  settle();
  EXPECT_FALSE(page().relayoutPending());
  EXPECT_EQ(page().canvas()->nodeView("a")->node().text, "Renamed meanwhile");
}

TEST_F(MapEditorScreenTest, TheExpandChipOfACollapsedNodeExpandsItAsOneEntry) {
  history().push(std::make_shared<ToggleCollapseCommand>(store, stored("a")));
  open();
  ASSERT_EQ(page().canvas()->expandChips().size(), 1);
  EXPECT_EQ(page().canvas()->expandChips()[0].hiddenCount, 1);
  emit page().canvas()->expandRequested(QStringLiteral("a"));
  settle();
  EXPECT_FALSE(stored("a").collapsed);
  EXPECT_EQ(history().nextUndoLabel(), "Expand node");
  EXPECT_TRUE(page().canvas()->expandChips().empty());
}

// One batch folding (or opening) every node with children, as stored now.
EditCommandPtr foldOfEveryBranch(AppDatabase& store, const QList<MapNode>& nodes) {
  QSet<QString> parents;
  for (const MapNode& node : nodes)
    if (node.parentId) parents.insert(*node.parentId);
  QList<EditCommandPtr> steps;
  for (const MapNode& node : nodes)
    if (parents.contains(node.id)) steps.append(std::make_shared<ToggleCollapseCommand>(store, node));
  return std::make_shared<CommandBatch>(QStringLiteral("Fold all"), steps);
}

// The nodes a fresh canvas lays out on `document`, and where.
QHash<QString, QPointF> freshlyLaidOut(const MapDocument& document, const MapCanvas& shown) {
  MapCanvas fresh(MapCanvasServices{});
  fresh.setBaseFont(shown.font());
  fresh.setDocument(document, 0);
  return fresh.sheetLayout().positions;
}

// Folds of every branch back and forth, with a rename and a write from elsewhere in between, are
// shown as stored once each push returns, before the event loop turns (the screen refreshed while
// the engine committed); a fold whose commit fails is shown as stored too, unfolded.
TEST_F(MapEditorScreenTest, FoldsOfEveryBranchAreShownAsStoredOnceEachPushReturns) {
  open();
  const auto expectShownAsStored = [&](const char* step) {
    SCOPED_TRACE(step);
    const MapDocument loaded = store.loadMapDocument("m");
    EXPECT_EQ(page().document(), loaded);
    EXPECT_EQ(page().canvas()->sheetLayout().positions, freshlyLaidOut(loaded, *page().canvas()));
  };
  history().push(foldOfEveryBranch(store, document().nodes));
  expectShownAsStored("collapsed");
  history().push(foldOfEveryBranch(store, document().nodes));
  expectShownAsStored("expanded");
  history().push(std::make_shared<RenameNodeCommand>(store, stored("a1"), QStringLiteral("Renamed between")));
  schema::NodesCompanion elsewhere;
  elsewhere.nodeText = QStringLiteral("Written elsewhere");
  store.updateNodes("m", {{"b", elsewhere}});
  history().push(foldOfEveryBranch(store, document().nodes));
  expectShownAsStored("collapsed after writes between");
  EXPECT_EQ(history().nextUndoLabel(), "Fold all");

  // The next commit fails (reads commit too: only the one).
  int failing = 1;
  sqlite3_commit_hook(db().handle(), [](void* left) { return (*static_cast<int*>(left))-- > 0 ? 1 : 0; }, &failing);
  history().push(foldOfEveryBranch(store, document().nodes));
  sqlite3_commit_hook(db().handle(), nullptr, nullptr);
  expectShownAsStored("an expand that could not be saved");
  EXPECT_TRUE(stored("r").collapsed);
  history().undo();
  expectShownAsStored("the collapse undone");
  settle();
  expectShownAsStored("settled");
  EXPECT_FALSE(stored("a").collapsed);
}

// A fold after an edit whose connector layer is made afresh (expanding every branch of a sheet of
// stored points) has that layer painted while the engine commits: the frame after the push shows it
// as the canvas paints it afresh, and where the commit failed that frame shows the document as
// stored, folded, not the fold painted ahead.
TEST_F(MapEditorScreenTest, TheFrameAfterAFoldPaintedAheadShowsOnlyWhatWasStored) {
  QList<MapNode> nodes{node("n0", std::nullopt, 0, 0, "big")};
  for (int i = 1; i < 260; ++i) {
    const int parent = (i - 1) / 6;
    nodes.append(node(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(parent), 180.0 * (1 + parent % 5),
                      30.0 * i - 3900, "big"));
  }
  insertMap("big", "s", nodes);
  open("big");
  MapCanvas& canvas = *page().canvas();
  const std::shared_ptr<EdgeLayerCache> kept = edgeLayers.of("big", page().shownSheet().id);
  const auto expectFrameAsPaintedAfresh = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(page().document(), store.loadMapDocument("big"));
    const QImage frame = canvas.grab().toImage();
    canvas.keepEdgeLayerIn(nullptr);
    EXPECT_EQ(frame, canvas.grab().toImage());
    canvas.keepEdgeLayerIn(kept);
    canvas.grab();
  };
  const auto nodeNamed = [&](const QString& id) {
    for (const MapNode& shown : document("big").nodes)
      if (shown.id == id) return shown;
    throw std::runtime_error("no such node");
  };
  int round = 0;
  const auto renameAndFold = [&] {
    history("big").push(std::make_shared<RenameNodeCommand>(store, nodeNamed("n7"), QStringLiteral("Renamed %1").arg(++round)));
    expectFrameAsPaintedAfresh("renamed");
    history("big").push(foldOfEveryBranch(store, document("big").nodes));
  };
  canvas.grab();
  renameAndFold();
  expectFrameAsPaintedAfresh("collapsed");
  const int takenBefore = kept->framesTakenAhead();
  renameAndFold();
  expectFrameAsPaintedAfresh("expanded");
  EXPECT_FALSE(nodeNamed("n0").collapsed);
  EXPECT_GT(kept->framesTakenAhead(), takenBefore);

  renameAndFold();
  expectFrameAsPaintedAfresh("collapsed again");
  // The next commit fails (reads commit too: only the one).
  int failing = 1;
  sqlite3_commit_hook(db().handle(), [](void* left) { return (*static_cast<int*>(left))-- > 0 ? 1 : 0; }, &failing);
  history("big").push(foldOfEveryBranch(store, document("big").nodes));
  sqlite3_commit_hook(db().handle(), nullptr, nullptr);
  EXPECT_TRUE(nodeNamed("n0").collapsed);
  expectFrameAsPaintedAfresh("an expand that could not be saved");
}

// The rows of a fold of every branch are written on the commit's thread while the screen shows the
// fold: when that write fails there, nothing of the push stays, and once it returns the page shows
// the document as stored, unfolded; the next fold, written, is shown as stored too.
TEST_F(MapEditorScreenTest, AFoldWhoseRowsFailOnTheCommitsThreadIsShownAsStored) {
  open();
  const Qt::HANDLE here = QThread::currentThreadId();
  std::atomic<int> jointWritesHere = 0;
  std::atomic<int> jointWritesAside = 0;
  db().setStatementObserver([&](const QString& sql) {
    if (sql.contains(QStringLiteral("json_each"))) ++(QThread::currentThreadId() == here ? jointWritesHere : jointWritesAside);
  });
  const auto expectShownAsStored = [&](const char* step) {
    SCOPED_TRACE(step);
    const MapDocument loaded = store.loadMapDocument("m");
    EXPECT_EQ(page().document(), loaded);
    EXPECT_EQ(page().canvas()->sheetLayout().positions, freshlyLaidOut(loaded, *page().canvas()));
  };
  db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_folds BEFORE UPDATE OF collapsed ON nodes BEGIN "
                              "SELECT RAISE(ABORT, 'folds refused'); END"));
  history().push(foldOfEveryBranch(store, document().nodes));
  expectShownAsStored("a collapse that could not be written");
  EXPECT_FALSE(stored("r").collapsed);
  EXPECT_FALSE(history().canUndo());
  const int startedAside = jointWritesAside; // the engine reports a start again as the trigger starts
  EXPECT_GT(startedAside, 0);

  db().execute(QStringLiteral("DROP TRIGGER refuse_folds"));
  history().push(foldOfEveryBranch(store, document().nodes));
  expectShownAsStored("collapsed");
  EXPECT_TRUE(stored("r").collapsed);
  EXPECT_GT(jointWritesAside, startedAside);
  EXPECT_EQ(jointWritesHere, 0);
  db().setStatementObserver(nullptr);
}

TEST_F(MapEditorScreenTest, FindMarksItsResultsFollowsTheEditedMapAndStartsOverOnAnotherSheet) {
  insertTwoSheetMap();
  open("two");
  FindInMapBar* bar = page().findBar();
  ASSERT_NE(bar, nullptr);
  bar->queryField()->setText("c1");
  QTest::keyClick(bar->queryField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return page().findController()->state().results.size() == 1; }));
  settle();
  EXPECT_TRUE(page().canvas()->nodeView("c1")->input().highlights.currentFindResult);

  // A rename that makes the root match too: the search runs again over the reloaded sheet.
  history("two").push(std::make_shared<RenameNodeCommand>(store, stored("r1"), QStringLiteral("c1 as well")));
  ASSERT_TRUE(waitUntil([&] { return page().findController()->state().results.size() == 2; }));
  EXPECT_EQ(page().findController()->state().selectedResult(), "c1"); // the selection stays on its node

  find<SheetTab>("sheet_tab_1")->click();
  settle();
  EXPECT_EQ(page().shownSheet().id, "s2");
  EXPECT_TRUE(page().findController()->state().query.isEmpty());
  EXPECT_TRUE(page().findBar()->queryField()->text().isEmpty());
  EXPECT_EQ(searches.existing("two", "s1"), nullptr);
}

// The connector image of a sheet outlives its screen: a map opened again paints its first frame
// from it, nothing to stroke again, and that frame is the one a screen of its own paints.
TEST_F(MapEditorScreenTest, AMapOpenedAgainPaintsItsFirstFrameFromTheConnectorImageItShowedLast) {
  insertTwoSheetMap();
  const auto openAndGrab = [this](const QString& mapId) {
    open(mapId);
    settle();
    return page().canvas()->grab().toImage();
  };
  const QImage first = openAndGrab("two");
  EXPECT_EQ(page().canvas()->edgeLayerImage().patchedFrames(), 0); // stroked afresh, then copied
  closeWindow();

  const QImage again = openAndGrab("two");
  const EdgeLayerCache& kept = page().canvas()->edgeLayerImage();
  EXPECT_EQ(kept.patchedFrames(), 1); // the kept frame, of another canvas's layer
  EXPECT_EQ(kept.lastPatchedTiles(), 0);
  EXPECT_EQ(again, first);
}

TEST_F(MapEditorScreenTest, FindDetailsOpensTheEmbeddingSheetWhoseCancelStopsTheSearch) {
  insertTwoSheetMap();
  open("two");
  FindInMapController* controller = page().findController();
  const int generation = controller->generation();
  progress.start(4);
  page().findBar()->findChild<QPushButton*>("find_details")->click();
  settle();
  auto* sheet = screen->window()->findChild<QDialog*>("embedding-progress-sheet");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  auto* cancel = sheet->findChild<QPushButton*>("embedding-progress-cancel");
  ASSERT_TRUE(cancel && cancel->isVisible());
  cancel->click();
  EXPECT_TRUE(controller->cancelled());
  EXPECT_GT(controller->generation(), generation);
  EXPECT_TRUE(waitUntil([&] { return !screen->window()->findChild<QDialog*>("embedding-progress-sheet"); }));
}

// A chain 25,000 levels deep is a legal map: it opens unplaced, and again once the position
// back-fill has placed it, with its deepest node laid out.
TEST_F(MapEditorScreenTest, AChain25000LevelsDeepOpensUnplacedAndPlaced) {
  constexpr int depth = 25'000;
  QList<MapNode> nodes{node("c0", std::nullopt, 0, 0, "deep", "ds")};
  for (int i = 1; i <= depth; ++i) {
    nodes.append(makeNode(QStringLiteral("c%1").arg(i), "deep", "ds", QStringLiteral("c%1").arg(i - 1)));
  }
  insertMap("deep", "ds", nodes);
  const QString deepest = QStringLiteral("c%1").arg(depth);
  open("deep");
  EXPECT_NE(page().canvas()->nodeView(deepest), nullptr);
  closeWindow();

  // Opening may have placed the chain already; the back-fill places whatever is left.
  awaitTask(store.backfillNodePositions(QFont()));
  ASSERT_TRUE(stored(deepest).hasPosition());
  open("deep");
  EXPECT_NE(page().canvas()->nodeView(deepest), nullptr);
}

} // namespace
} // namespace corvane::test
