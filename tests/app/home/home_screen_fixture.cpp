/*
 * Puts a home screen on top of the store, settings and clipboard the fixture owns, and drives it
 * from test code. Rows go in through plain SQL, then showScreen fills in a recording editor
 * service, builds the screen and pumps the event loop so that queued work can run. The reading
 * helpers look at the live screen, so they need showScreen to have been called first.
 */
#include "home_screen_fixture.h"

#include "home_menu.h"

#include "app/home/sorted_map_list.h"

namespace corvane::test {

HomeScreenFixture::~HomeScreenFixture() {
  // The screen goes before the event loop is pumped, so work it leaves queued runs while the store
  // and services still exist.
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
  // An editor set by the test beforehand is kept.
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
  // Several passes, because work resumed in one can queue more for the next. The loop doesn't wait
  // for timers that are not yet due.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QStringList HomeScreenFixture::listedTitles() const {
  QStringList titles;
  for (const auto& map : screen->library().maps()) titles << map.title;
  return titles;
}

void HomeScreenFixture::chooseOption(const QString& mapId, const QString& key) {
  chooseHomeMapOption(*screen, mapId, key);
}

} // namespace corvane::test
