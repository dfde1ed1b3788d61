#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace corvane {

class AppDatabase;
class FileSaveService;
class FolderExportService;
class MessageBarHost;

// True when the platform that the theme reports is Android, where files go to a folder instead
// of a save dialog.
bool isAndroidPlatform();

// What the export screens work with, owned by the composition root.
struct ExportServices {
  AppDatabase* database = nullptr;
  FileSaveService* fileSave = nullptr;
  FolderExportService* folderExport = nullptr;
  QPointer<MessageBarHost> messages;
  std::function<bool()> isAndroid = isAndroidPlatform;
  // Set while a backup export runs, so a second press of Export starts nothing. Shared by every
  // copy of the services that the composition root hands out.
  std::shared_ptr<bool> backupRunning = std::make_shared<bool>(false);
};

// The home screen as an import or export started there sees it. Every step after a wait first
// checks `shown()`.
struct InterchangeHomeContext {
  QPointer<QWidget> screen;
  QPointer<MessageBarHost> messages;
  std::function<void()> leaveSelection;
  std::function<void()> refreshList;

  bool shown() const { return screen && screen->isVisible(); }
};

} // namespace corvane
