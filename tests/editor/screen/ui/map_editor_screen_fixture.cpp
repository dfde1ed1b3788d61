#include "map_editor_screen_fixture.h"

#include <QVBoxLayout>

#include "app/frame/page_stack.h"
#include "support/wait_until.h"

namespace corvane::test {

MapEditorScreenFixture::~MapEditorScreenFixture() { closeWindow(); }

void MapEditorScreenFixture::closeWindow() {
  window.reset();
  settle();
}

MapEditorScreen& MapEditorScreenFixture::open(const QString& mapId, const QString& title) {
  window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  stack = new PageStack(new QWidget);
  layout->addWidget(stack);
  MapEditorServices services{histories, clipboard, measurers, &links, openAiSettings, &searches, &progress};
  services.shareBranch = shareBranch;
  services.ai = ai;
  services.chats = chats;
  services.systemClipboard = systemClipboard;
  services.articleDataOn = [this] { return articleDataOn; };
  services.findPapers = findPapers;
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

void MapEditorScreenFixture::settle() {
  for (int i = 0; i < 6; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

MapEditorCanvas& MapEditorScreenFixture::page() {
  MapEditorCanvas* shown = screen->canvasPage();
  EXPECT_NE(shown, nullptr);
  return *shown;
}

} // namespace corvane::test
