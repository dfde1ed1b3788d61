/*
 * Drives a real home screen with clicks, keys and menu actions and checks what it shows, selects,
 * sorts and hands to its services. A typical test adds rows, replaces the services it wants to
 * watch, calls showScreen and then settles after each action whose effect arrives through the
 * event loop. Services have to be set before the screen is built, since it receives them at
 * construction. Where a test leaves out the settle, it is checking that the effect is immediate.
 * With no sort chosen the list is in last-opened order, so the change times given to addMap decide
 * the row order of unopened maps.
 */
#include "home_screen_fixture.h"

#include "app/home/map_list_model.h"
#include "app/home/sorted_map_list.h"
#include "app/home/ui/map_list_view.h"
#include "editor/actions/ui/clipboard_chip.h"
#include "support/await_task.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace corvane::test {
namespace {

class HomeScreenTest : public HomeScreenFixture {
 protected:
  // Clicks the middle of a listed map's row. It returns void because gtest's ASSERT macros need
  // that, and a failed assertion leaves just this helper, not the calling test.
  void clickRow(const QString& mapId, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    MapListView* view = screen->listView();
    const int row = int(screen->library().ids().indexOf(mapId));
    // indexOf gives -1 for a map that is not listed, which must not go on to be used as a row.
    ASSERT_GE(row, 0);
    // Away from the leading checkbox and the options button.
    const QRect item = view->visualRect(view->model()->index(row, 0));
    // Item views take mouse input on their viewport, and visualRect is in viewport coordinates
    // too.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, QPoint(item.center().x(), item.center().y()));
    settle();
  }
  bool selectionBarShown() { return find<QWidget>("selection_bar")->isVisible(); }
  QString selectionCount() { return find<QLabel>("selection_count")->text(); }
};

TEST_F(HomeScreenTest, TheHeaderTurnsToIconButtonsBelow420) {
  addMap("m1", "Alpha", 100);
  // 419 and 420 are the two sides of the width limit, so this pins the exact pixel at which the
  // header changes.
  showScreen(419);
  EXPECT_EQ(find<QToolButton>("btn_new_map")->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(find<QToolButton>("btn_new_map")->toolTip(), "New map");
  EXPECT_EQ(find<QToolButton>("btn_import")->toolButtonStyle(), Qt::ToolButtonIconOnly);
  screen->resize(420, 640);
  settle();
  EXPECT_EQ(find<QToolButton>("btn_new_map")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  EXPECT_EQ(find<QToolButton>("btn_import")->text(), "Import");
  EXPECT_EQ(find<QToolButton>("btn_import")->toolTip(), "Import a map (.mm, .xmind or shared .cvshare)");
  EXPECT_EQ(find<QToolButton>("btn_analyse_project")->toolTip(), "Analyse a project");
  EXPECT_EQ(find<QToolButton>("btn_library_overflow")->toolTip(), "More");
  // Comparing the whole list of object names fixes the menu's order as well as its contents.
  QStringList entries;
  for (QAction* entry : find<QToolButton>("btn_library_overflow")->menu()->actions()) entries << entry->objectName();
  EXPECT_EQ(entries, QStringList({"btn_export_maps", "btn_template", "btn_quick_start", "btn_settings"}));
}

TEST_F(HomeScreenTest, LoadingThenEmptyStateWithoutSortControlOrExport) {
  screen = nullptr;
  services.openMapEditor = [](QWidget*, QString, QString) -> QCoro::Task<> { co_return; };
  // Built by hand instead of with showScreen, which settles before returning and would run past
  // the loading state checked below.
  screen = std::make_unique<HomeScreen>(HomeDependencies{store, mapList, mapSort, clipboard, services});
  screen->resize(800, 640);
  screen->show();
  EXPECT_EQ(screen->library().state(), SortedMapList::State::loading);
  EXPECT_TRUE(find<QWidget>("library_loading")->isVisible());
  EXPECT_FALSE(find<QWidget>("btn_map_sort")->isVisible());
  EXPECT_FALSE(find<QWidget>("empty_library")->isVisible());
  settle();
  EXPECT_TRUE(find<QWidget>("empty_library")->isVisible());
  EXPECT_FALSE(find<QWidget>("btn_map_sort")->isVisible());
  EXPECT_TRUE(find<QPushButton>("empty_state_use_template") != nullptr);
  EXPECT_FALSE(action("btn_export_maps")->isEnabled());

  // The row is written with plain SQL after the screen has read the library, so the test asks for
  // the reread itself.
  addMap("m1", "Alpha", 100);
  screen->refreshList();
  settle();
  EXPECT_TRUE(find<QWidget>("library-map-list")->isVisible());
  EXPECT_TRUE(find<QWidget>("btn_map_sort")->isVisible());
  EXPECT_TRUE(action("btn_export_maps")->isEnabled());
}

TEST_F(HomeScreenTest, AnUnreadableLibraryShowsTheErrorAndKeepsTheHeader) {
  addMap("m1", "Alpha", 100);
  // The map is written while the key still fits. The swap and the invalidate come after that, so
  // the read that fails is the one made by the screen.
  keys.set(MasterKey(QByteArray(32, char(0x5A))));  // not this database's key
  instance.invalidate();
  showScreen();
  EXPECT_EQ(screen->library().state(), SortedMapList::State::error);
  EXPECT_TRUE(find<QLabel>("library_error")->isVisible());
  EXPECT_TRUE(find<QLabel>("library_error")->text().startsWith("Error loading maps: "));
  // A text longer than the prefix shows that some cause follows it.
  EXPECT_GT(find<QLabel>("library_error")->text().size(), QString("Error loading maps: ").size());
  EXPECT_FALSE(find<QWidget>("btn_map_sort")->isVisible());
  EXPECT_TRUE(find<QWidget>("btn_new_map")->isVisible());
}

TEST_F(HomeScreenTest, ExportEntryStartsAnEmptySelectionThatEscapeEnds) {
  addMap("m1", "Alpha", 100);
  addMap("m2", "Beta", 200);
  showScreen();
  QTest::keyClick(screen.get(), Qt::Key_Escape);  // nothing outside selection mode
  EXPECT_FALSE(screen->selection().active());

  action("btn_export_maps")->trigger();
  settle();
  EXPECT_TRUE(selectionBarShown());
  EXPECT_EQ(selectionCount(), "0 selected");
  EXPECT_FALSE(find<QPushButton>("selection_export")->isEnabled());
  // With the focus on the screen, Escape works straight after the menu entry is used, without a
  // click first.
  EXPECT_TRUE(screen->hasFocus());

  find<QToolButton>("selection_all")->click();
  EXPECT_EQ(selectionCount(), "2 selected");
  EXPECT_EQ(find<QToolButton>("selection_all")->text(), "Deselect all");
  EXPECT_TRUE(find<QPushButton>("selection_export")->isEnabled());
  find<QToolButton>("selection_all")->click();
  // Zero selected is a valid state inside selection mode. The mode ends through Escape here, not
  // by the count reaching zero.
  EXPECT_EQ(selectionCount(), "0 selected");
  EXPECT_TRUE(selectionBarShown()) << "deselect all stays in selection mode";
  EXPECT_FALSE(find<QPushButton>("selection_export")->isEnabled());

  QTest::keyClick(screen.get(), Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_TRUE(screen->selection().active()) << "only a plain Escape";
  QTest::keyClick(screen.get(), Qt::Key_Escape);
  EXPECT_FALSE(screen->selection().active());
  EXPECT_FALSE(selectionBarShown());
}

TEST_F(HomeScreenTest, TheChipsOfAListedMapRepaintWhenTheyChangeAndOnlyThatRowIsTold) {
  addMap("m1", "Analysed", 200);
  addMap("m2", "Plain", 100);
  // m1 changed at 200 and m2 at 100, so m1 is row 0 and m2 row 1.
  QHash<QString, QStringList> chips{{"m1", {"Analysed \u00B7 Architecture \u00B7 Mar 5, 2026"}}};
  std::function<void(const QString&)> chipsChanged;
  // Reads the local hash at each call, so a later edit to it changes what the model returns. The
  // view still has to be told through the callback caught below.
  services.analysisChips = [&chips](const QString& mapId) { return chips.value(mapId); };
  services.watchAnalysisChips = [&chipsChanged](QObject*, std::function<void(const QString&)> changed) {
    chipsChanged = std::move(changed);
  };
  showScreen();
  ASSERT_TRUE(chipsChanged);
  const MapListModel& model = find<MapListView>("library-map-list")->mapModel();
  const auto chipsOf = [&model](int row) { return model.data(model.index(row), MapListModel::ChipsRole).toStringList(); };
  EXPECT_EQ(chipsOf(0), chips["m1"]);
  EXPECT_TRUE(chipsOf(1).isEmpty());

  // The spy starts after the first listing, so it counts just the changes made from here on.
  QSignalSpy repainted(&model, &QAbstractItemModel::dataChanged);
  chips["m1"] << "Analysing\u2026 12 nodes";
  chipsChanged("m1");
  ASSERT_EQ(repainted.size(), 1);
  // The first two arguments of dataChanged are the top left and bottom right index. Both being row
  // 0 means the row of m2 was left out.
  EXPECT_EQ(repainted[0][0].toModelIndex().row(), 0);
  EXPECT_EQ(repainted[0][1].toModelIndex().row(), 0);
  EXPECT_EQ(chipsOf(0).size(), 2);
  // A map not listed is nobody's row.
  chipsChanged("elsewhere");
  EXPECT_EQ(repainted.size(), 1);
}

TEST_F(HomeScreenTest, ClicksOpenOrSelectByTheKeysHeld) {
  // Change times fall from 500 for m1 to 100 for m5, so the rows are listed m1 to m5 and the
  // ranges below are easy to follow.
  for (int i = 1; i <= 5; ++i) addMap(QStringLiteral("m%1").arg(i), QStringLiteral("Map %1").arg(i), 100 * (6 - i));
  showScreen();
  clickRow("m3");
  ASSERT_EQ(editorOpened.size(), 1);
  EXPECT_EQ(editorOpened[0].first, "m3");

  clickRow("m2", Qt::ControlModifier);
  EXPECT_EQ(editorOpened.size(), 1) << "a Control-click selects instead of opening";
  EXPECT_EQ(selectionCount(), "1 selected");
  // The Control-click left the anchor on m2, so the range runs from m2 to m5.
  clickRow("m5", Qt::ShiftModifier);
  EXPECT_EQ(screen->selection().selected, QSet<QString>({"m2", "m3", "m4", "m5"}));
  // The range from m5 back to m3 is already selected, so the count stays at 4 and just the anchor
  // moves.
  clickRow("m3", Qt::ShiftModifier);
  EXPECT_EQ(screen->selection().count(), 4);
  EXPECT_EQ(screen->selection().anchor, "m3");
  clickRow("m4");
  EXPECT_FALSE(screen->selection().contains("m4")) << "a plain click toggles in selection mode";
  EXPECT_EQ(editorOpened.size(), 1);
  // Row 1 is m2, which is still selected after m4 was toggled off.
  EXPECT_TRUE(find<MapListView>("library-map-list")->mapModel().data(
                  find<MapListView>("library-map-list")->mapModel().index(1), MapListModel::SelectedRole).toBool());

  QTest::keyClick(screen->listView(), Qt::Key_Escape);
  EXPECT_FALSE(screen->selection().active()) << "Escape also reaches the screen from the list";
  clickRow("m2", Qt::ControlModifier);
  find<QToolButton>("selection_cancel")->click();
  EXPECT_FALSE(screen->selection().active());
}

TEST_F(HomeScreenTest, ExportTakesTheSelectedMapsInDisplayOrderAndLeavesSelectionOnlyWhenWritten) {
  addMap("m1", "Alpha", 300);
  addMap("m2", "Beta", 200);
  addMap("m3", "Gamma", 100);
  QList<QList<QString>> exported;
  // Captured by reference, so the same service plays a cancelled export first and a finished one
  // after the flag is set.
  bool written = false;
  services.exportSelectedMaps = [&](HomeScreenContext context, QList<QString> ids) -> QCoro::Task<> {
    exported.append(ids);
    // The service, not the screen, decides when selection mode ends, and it checks that the screen
    // is still shown before touching it.
    if (written && context.shown()) context.leaveSelection();
    co_return;
  };
  showScreen(419);
  // m3 is picked before m1, yet the export below must receive m1 first, because the order comes
  // from the list (changed at 300 and 100) and not from the clicks.
  clickRow("m3", Qt::ControlModifier);
  clickRow("m1", Qt::ControlModifier);
  auto* all = find<QToolButton>("selection_all");
  EXPECT_EQ(all->toolButtonStyle(), Qt::ToolButtonIconOnly) << "an icon button below 420";
  EXPECT_EQ(all->toolTip(), "Select all");
  find<QPushButton>("selection_export")->click();
  settle();
  ASSERT_EQ(exported.size(), 1);
  EXPECT_EQ(exported[0], QList<QString>({"m1", "m3"}));
  EXPECT_TRUE(screen->selection().active()) << "a cancelled export keeps the selection";
  written = true;
  find<QPushButton>("selection_export")->click();
  settle();
  EXPECT_FALSE(screen->selection().active());
}

TEST_F(HomeScreenTest, ALongPressStartsSelectionInsteadOfOpening) {
  addMap("m1", "Alpha", 100);
  showScreen();
  MapListView* view = screen->listView();
  const QPoint middle = view->visualRect(view->model()->index(0, 0)).center();
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
  // qWait keeps the event loop running while the button is down, so a long-press timer can fire. A
  // plain sleep would block it.
  QTest::qWait(650);
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
  settle();
  // The release must not count as a click as well: that would toggle m1 off again or open it.
  EXPECT_EQ(screen->selection().selected, QSet<QString>({"m1"}));
  EXPECT_TRUE(editorOpened.isEmpty());
}

TEST_F(HomeScreenTest, TheHoverCheckboxStartsSelectionWithItsMap) {
  addMap("m1", "Alpha", 100);
  showScreen();
  MapListView* view = screen->listView();
  // The row is hovered by a direct call, which needs no real pointer, and the checkbox is looked
  // up after it.
  view->hoverRow(0);
  auto* box = view->findChild<QCheckBox*>("map_select_m1");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->toolTip(), "Select");
  box->click();
  settle();
  EXPECT_EQ(screen->selection().selected, QSet<QString>({"m1"}));
  EXPECT_FALSE(box->isVisible());
}

TEST_F(HomeScreenTest, TheChosenSortReordersAtOnceAndSurvivesARestart) {
  addMap("a", "apple", 100);
  addMap("b", "Banana", 300, 50);
  addMap("c", "cherry", 200);
  showScreen();
  // Banana was opened at 50 and the others never, so it leads although 50 is the smallest time
  // here. Cherry (200) and apple (100) follow by change.
  EXPECT_EQ(listedTitles(), QStringList({"Banana", "cherry", "apple"}));
  auto* sortButton = find<QToolButton>("btn_map_sort");
  EXPECT_EQ(sortButton->text(), "Last opened");
  EXPECT_EQ(sortButton->toolTip(), "Sort maps");
  sortButton->menu()->findChild<QAction*>("map_sort_nameDesc")->trigger();
  // There is no settle after the trigger, so the new order has to be in place when it returns.
  // Banana standing before apple also shows that case is ignored: by raw character codes the
  // capital B would come last in a descending list.
  EXPECT_EQ(listedTitles(), QStringList({"cherry", "Banana", "apple"})) << "re-sorted before anything is stored";
  EXPECT_EQ(sortButton->text(), QString::fromUtf8("Name Z–A"));
  EXPECT_TRUE(sortButton->menu()->findChild<QAction*>("map_sort_nameDesc")->isChecked());
  while (settings.pendingCount() > 0) QTest::qWait(5);

  // The loop above lets the pending write finish. A second notifier over the same settings then
  // has to load the sort, as it would in a new run.
  MapSortNotifier restarted(settings);
  awaitTask(restarted.load());
  EXPECT_EQ(restarted.value(), MapSort::nameDesc);
}

TEST_F(HomeScreenTest, ASortThatCannotBeStoredStillReorders) {
  addMap("a", "apple", 100);
  addMap("b", "Banana", 300);
  showScreen();
  // The key is dropped after showScreen, because reading the library needs it.
  keys.forget();  // the settings store is locked
  find<QToolButton>("btn_map_sort")->menu()->findChild<QAction*>("map_sort_nameAsc")->trigger();
  settle();
  EXPECT_EQ(listedTitles(), QStringList({"apple", "Banana"}));
  // The failed write is not reported to the user.
  EXPECT_EQ(message(), "");
}

TEST_F(HomeScreenTest, TheClipboardChipShowsTheCutBranchUntilCancelled) {
  showScreen();
  auto* chip = find<ClipboardChip>("clipboard_chip");
  EXPECT_FALSE(chip->isVisible());
  // The chip follows the clipboard object itself; nothing on the home screen is touched to make it
  // appear.
  clipboard.hold({ClipboardMode::cut, "m1", "s1", "n1", QStringLiteral("Ideas")});
  settle();
  EXPECT_TRUE(chip->isVisible());
  EXPECT_EQ(chip->text(), QString::fromUtf8("Cut \"Ideas\" — open a map, select a node and press Paste"));
  chip->findChild<QPushButton*>("clipboard_chip_cancel")->click();
  EXPECT_FALSE(clipboard.heldValue());
  EXPECT_FALSE(chip->isVisible());
}

TEST_F(HomeScreenTest, EntriesNotBuiltYetSaySoAndReturningFromTheEditorRereads) {
  addMap("m1", "Alpha", 100);
  addMap("m2", "Beta", 200);
  // Set before showScreen, which then leaves it alone. Marking the map as opened gives m1 an
  // opening time, and that ranks it above Beta, which has none.
  services.openMapEditor = [this](QWidget*, QString mapId, QString) -> QCoro::Task<> {
    store.markMapOpened(mapId);
    co_return;
  };
  showScreen();
  find<QToolButton>("btn_import")->click();
  EXPECT_EQ(message(), "Importing maps is not available yet.");
  find<QToolButton>("btn_analyse_project")->click();
  EXPECT_EQ(message(), "Analysing a project is not available yet.");
  chooseOption("m1", "map_share_");
  EXPECT_EQ(message(), "Sharing a map is not available yet.");
  EXPECT_EQ(listedTitles(), QStringList({"Beta", "Alpha"}));
  clickRow("m1");
  // After the editor's task ends the screen reads the list again, so no refreshList call is needed
  // here.
  settle();
  EXPECT_EQ(listedTitles(), QStringList({"Alpha", "Beta"})) << "the map just opened moves to the top";
}

TEST_F(HomeScreenTest, TheAutomaticUpdateCheckRunsOnceAfterTheFirstFrameOnly) {
  int checks = 0;
  services.runAutomaticUpdateCheck = [&](QWidget*, MessageBarHost*) -> QCoro::Task<> {
    ++checks;
    co_return;
  };
  showScreen();
  // Showing the same screen a second time must not start a second check.
  screen->hide();
  screen->show();
  settle();
  EXPECT_EQ(checks, 1);

  screen = std::make_unique<HomeScreen>(HomeDependencies{store, mapList, mapSort, clipboard, services});
  screen->show();
  // Hidden before any event is processed, so the check of this new screen must not start at all
  // and the count stays at 1.
  screen->hide();  // left before the first frame
  settle();
  EXPECT_EQ(checks, 1);
}

} // namespace
} // namespace corvane::test
