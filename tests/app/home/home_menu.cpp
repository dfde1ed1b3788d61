/*
 * Opens a listed map's options menu by hovering its row and clicking the button, then triggers one
 * entry; each step needs the one before it.
 */
#include "home_menu.h"

#include "app/home/sorted_map_list.h"
#include "app/home/ui/home_screen.h"
#include "app/home/ui/map_list_view.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

void settle() {
  // Handling one event can post others, so a single pass might stop halfway.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace

void chooseHomeMapOption(HomeScreen& screen, const QString& mapId, const QString& key) {
  MapListView* view = screen.listView();
  // The position in the library's ids serves as the row; an unknown id gives -1 and fails below.
  const int row = int(screen.library().ids().indexOf(mapId));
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
  // Triggering an action from code does not close its menu, so it is closed here.
  menu->close();
  settle();
}

} // namespace corvane::test
