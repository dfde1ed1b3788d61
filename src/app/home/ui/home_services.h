#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace corvane {

class AppDatabase;
class EditorClipboard;
class MapListProvider;
class MapSortNotifier;
class MessageBarHost;

// What an import or export started from the home screen may do to it. Every step first checks
// `shown()`.
struct HomeScreenContext {
  QPointer<QWidget> screen;
  QPointer<MessageBarHost> messages;
  std::function<void()> refreshList;
  std::function<void()> leaveSelection;

  bool shown() const { return screen && screen->isVisible(); }
};

// The screens and dialogs the home screen leads to, supplied by the composition root. An entry
// left empty is a part of the application that is not built yet: its button or menu entry is
// still offered and says so in the message bar.
struct HomeServices {
  // Pushes the map editor for the map; completes when the user leaves it.
  std::function<QCoro::Task<>(QWidget* from, QString mapId, QString title)> openMapEditor;
  // Picks files and imports them (share files through the share import).
  std::function<QCoro::Task<>(HomeScreenContext context)> importFromHome;
  // Exports the given maps (display order) to a folder and leaves selection mode once written.
  std::function<QCoro::Task<>(HomeScreenContext context, QList<QString> mapIds)> exportSelectedMaps;
  std::function<QCoro::Task<>(QWidget* from, QString mapId, QString title)> openExportMapDialog;
  // The share dialog for the whole map.
  std::function<QCoro::Task<>(QWidget* from, QString mapId, QString title)> openShareDialog;
  // The analyse-a-project dialog; it may create and open a map.
  std::function<QCoro::Task<>(QWidget* from)> openAnalyseProjectDialog;
  // The texts of the chips under a listed map ("Analysed · …"); none when nothing applies.
  std::function<QStringList(const QString& mapId)> analysisChips;
  // The chips-changed signal: has `changed` called with a map id whenever that map's chips may read
  // otherwise (a run grew or ended), for as long as `receiver` lives. Empty: chips are read only
  // when the list is.
  std::function<void(QObject* receiver, std::function<void(const QString& mapId)> changed)> watchAnalysisChips;
  // Pushes the settings screen on its AI tab.
  std::function<void(QWidget* from)> openSettings;
  // Pushes the quick-start page ("Features & setup").
  std::function<void(QWidget* from)> openQuickStart;
  // Runs the automatic update check for the screen (when the user has not turned it off).
  std::function<QCoro::Task<>(QWidget* screen, MessageBarHost* messages)> runAutomaticUpdateCheck;
};

// The services the home screen works with, owned by the composition root.
struct HomeDependencies {
  AppDatabase& database;
  MapListProvider& mapList;
  MapSortNotifier& mapSort;
  EditorClipboard& clipboard;
  HomeServices services;
  bool desktop = true;  // Windows, Linux or macOS
};

} // namespace corvane
