#include "home_screen_fixture.h"

#include "app/home/map_list_model.h"
#include "app/home/sorted_map_list.h"
#include "app/home/ui/map_list_view.h"

#include <QMenu>
#include <QTest>

namespace corvane::test {

HomeScreenFixture::~HomeScreenFixture() {
  screen.reset();
  settle();
}

void HomeScreenFixture::addMap(const QString& id, const QString& title, qint64 changed, std::optional<qint64> opened) {
  db().execute(QStringLiteral("INSERT INTO maps (id, title, source_format, created_at, modified_at, last_opened) "
                              "VALUES (?, ?, 'native', ?, ?, ?)"),
               {id, title, changed, changed, opened ? sql::SqlValue(*opened) : sql::SqlValue()});
  db().execute(QStringLiteral("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES (?, ?, ?, ?)"),
               {id + "-s", id, title, id + "-r"});
}

HomeScreen& HomeScreenFixture::showScreen(int width) {
  if (!services.openMapEditor) {
    services.openMapEditor = [this](QWidget*, QString mapId, QString title) -> QCoro::Task<> {
      editorOpened.append({mapId, title});
      co_return;
    };
  }
  screen = std::make_unique<HomeScreen>(HomeDependencies{store, mapList, mapSort, clipboard, services});
  screen->resize(width, 640);
  screen->show();
  settle();
  return *screen;
}

void HomeScreenFixture::settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QStringList HomeScreenFixture::listedTitles() const {
  QStringList titles;
  for (const auto& map : screen->library().maps()) titles << map.title;
  return titles;
}

void HomeScreenFixture::chooseOption(const QString& mapId, const QString& key) {
  MapListView* view = screen->listView();
  const int row = int(screen->library().ids().indexOf(mapId));
  ASSERT_GE(row, 0) << mapId.toStdString();
  view->hoverRow(row);
  settle();
  auto* options = view->findChild<QToolButton*>(QStringLiteral("map_options_") + mapId);
  ASSERT_NE(options, nullptr);
  ASSERT_TRUE(options->isVisible());
  options->click();
  settle();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QAction* entry = menu->findChild<QAction*>(key + mapId);
  ASSERT_NE(entry, nullptr) << key.toStdString();
  entry->trigger();
  menu->close();
  settle();
}

} // namespace corvane::test
