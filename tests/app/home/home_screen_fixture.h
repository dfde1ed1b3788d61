#pragma once

#include "app/frame/message_bar.h"
#include "app/home/ui/home_screen.h"
#include "editor/actions/editor_clipboard.h"
#include "map_store_fixture.h"
#include "settings/map_sort_notifier.h"
#include "settings/tracked_settings.h"
#include "storage/store/maps/map_list_provider.h"

#include <QAction>
#include <QApplication>

#include <memory>

namespace corvane::test {

// A home screen over a real encrypted database and a real settings file, with an editor that
// only records which maps it was asked to open.
class HomeScreenFixture : public MapStoreFixture {
 protected:
  ~HomeScreenFixture() override;

  // Adds a map with one sheet and root, changed at `changed` (seconds) and opened at `opened`.
  void addMap(const QString& id, const QString& title, qint64 changed, std::optional<qint64> opened = std::nullopt);
  // Builds and shows the screen at the width, and lets it read the library.
  HomeScreen& showScreen(int width = 800);
  void settle();

  QStringList listedTitles() const;
  QString message() const { return screen->messages().currentMessage(); }
  template <typename T = QWidget>
  T* find(const QString& name) const {
    return screen->findChild<T*>(name);
  }
  QAction* action(const QString& name) const { return screen->findChild<QAction*>(name); }
  // The options menu entry `key` + id of a listed map, as the user reaches it by hovering.
  void chooseOption(const QString& mapId, const QString& key);
  qint64 mapCount() { return count(QStringLiteral("maps")); }

  SettingsFile settingsFile{keys, [this] { return directory.path(); }};
  TrackedSettings settings{settingsFile};
  MapSortNotifier mapSort{settings};
  MapListProvider mapList{store};
  EditorClipboard clipboard;
  HomeServices services;
  QList<QPair<QString, QString>> editorOpened;
  std::unique_ptr<HomeScreen> screen;
};

} // namespace corvane::test
