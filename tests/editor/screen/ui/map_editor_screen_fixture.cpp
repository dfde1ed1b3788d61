/*
 * Hosts a real editor screen in a shown window and drives it the way a user would. A test sets the
 * service fields it needs, calls open, then acts through page, find or pickFrom. Events are pumped
 * after each step, so the next one sees the widgets that the last one built or removed.
 */
#include "map_editor_screen_fixture.h"

#include <QVBoxLayout>

#include "app/frame/page_stack.h"
#include "editor/screen/ui/entry_popup.h"
#include "editor/screen/ui/menu_entry.h"
#include "editor/screen/ui/node_action_bar.h"
#include "editor/screen/ui/node_context_menu.h"
#include "view/ui/canvas/map_canvas.h"

#include <QTest>
#include <QToolButton>
#include "support/wait_until.h"

namespace corvane::test {

// Closing here, not in member destruction, lets the events left by the teardown run while the
// services and database still exist.
MapEditorScreenFixture::~MapEditorScreenFixture() { closeWindow(); }

void MapEditorScreenFixture::closeWindow() {
  window.reset();
  settle();
}

MapEditorScreen& MapEditorScreenFixture::open(const QString& mapId, const QString& title) {
  window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // The blank widget is the home page: leaving the editor pops back to it, at depth 1.
  stack = new PageStack(new QWidget);
  layout->addWidget(stack);
  MapEditorServices services{histories, clipboard, measurers, &links, openAiSettings, &searches, &progress};
  services.shareBranch = shareBranch;
  services.ai = ai;
  services.chats = chats;
  services.systemClipboard = systemClipboard;
  services.edgeLayers = &edgeLayers;
  // Read through the fixture at each call, so a test can flip the switch after opening; the fields
  // copied above count only as set before.
  services.articleDataOn = [this] { return articleDataOn; };
  services.findPapers = findPapers;
  services.analysis = analysis;
  screen = new MapEditorScreen(std::move(services), mapId, title);
  stack->push(screen);
  window->resize(1000, 700);
  window->show();
  settle();
  return *screen;
}

void MapEditorScreenFixture::insertTwoSheetMap() {
  MapDocument map;
  map.id = "two";
  map.title = "Two sheets";
  map.createdAt = at(1'700'000'000);
  map.modifiedAt = at(1'700'000'000);
  map.sheets = {{"s1", "two", "First", "r1", 0}, {"s2", "two", "Second", "r2", 1}};
  map.nodes = {node("r1", std::nullopt, 0, 0, "two", "s1"), node("c1", "r1", 200, 0, "two", "s1"),
               node("r2", std::nullopt, 0, 0, "two", "s2"), node("c2", "r2", 200, 0, "two", "s2")};
  store.insertMapDocument(map);
}

// A plain processEvents outside a running event loop leaves deleteLater objects alive, so their
// events are sent explicitly. Several rounds are run because a handler may post further events.
// Timers and other threads are not waited for; use waitUntil for those.
void MapEditorScreenFixture::settle() {
  for (int i = 0; i < 6; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void MapEditorScreenFixture::choose(EntryPopup* popup, const QString& key) {
  ASSERT_TRUE(popup);
  auto* item = popup->findChild<MenuEntryItem*>(key);
  ASSERT_TRUE(item);
  ASSERT_TRUE(item->isEnabled()) << item->subtitleLine().toStdString();
  item->click();
  settle();
}

void MapEditorScreenFixture::pickFrom(MenuOpener opener, const QString& nodeId, const QString& key) {
  switch (opener) {
    case MenuOpener::nodeMenu:
      // Emitted directly, so the point only places the menu and need not lie on the node.
      emit page().canvas()->contextMenuRequested(nodeId, page().mapToGlobal(QPoint(200, 200)));
      settle();
      choose(page().findChild<NodeContextMenu*>(), key);
      break;
    case MenuOpener::actionBar: {
      page().canvas()->setSelectedNodeId(nodeId);
      settle();
      NodeActionBar* bar = page().actionBar();
      ASSERT_TRUE(bar);
      QTest::mouseClick(bar->findChild<QToolButton*>("node-action-ai-menu"), Qt::LeftButton);
      settle();
      choose(bar->openPopup(), key);
      break;
    }
    case MenuOpener::mapMenu:
      find<QToolButton>("map_editor_ai_menu")->click();
      settle();
      choose(screen->findChild<EntryPopup*>("map_ai_menu"), key);
      break;
  }
}

// Needs a sheet on show. Choosing another sheet tab replaces the page, so fetch it again
// afterwards.
MapEditorCanvas& MapEditorScreenFixture::page() {
  MapEditorCanvas* shown = screen->canvasPage();
  EXPECT_NE(shown, nullptr);
  return *shown;
}

} // namespace corvane::test
