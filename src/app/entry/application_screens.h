#pragma once

#include "interchange/file_save_service.h"
#include "interchange/folder_export_service.h"
#include "interchange/importer_registry.h"
#include "interchange/ui/export_services.h"
#include "interchange/ui/import_from_home.h"
#include "settings/ui/settings_screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace corvane {

struct AppContext;
struct ExtendAiServices;
struct PlatformServices;
struct ShareDialogServices;
class AnalysisEditorParts;
class AppClosingState;
class ExitModelUnloader;
class MessageBarHost;
class PaceStore;
class PageStack;
struct AnalyseProjectDialogOpeners;
struct AnalyseProjectDialogServices;

// Builds the screens of the unlocked application from the services of the run: the shell with
// its page stack and message bar, the home screen, and the settings screen with its tabs.
class ApplicationScreens {
 public:
  ApplicationScreens(AppContext& context, PlatformServices& services, QString assetsFolder);
  ~ApplicationScreens();

  // The application shown while the database is unlocked.
  QWidget* makeApplication(AppClosingState& closing, ExitModelUnloader& unloader);
  // Pushes the map editor onto the page stack that holds `from`; completes once the user left it.
  QCoro::Task<> openMapEditor(QWidget* from, QString mapId, QString title);
  // Pushes the settings screen onto the page stack that holds `from`.
  void openSettings(QWidget* from, std::optional<SettingsTab> tab = std::nullopt);
  // The AI tab; with `diagnose` it runs the connection test once shown ("Run diagnostics").
  // Completes once the settings screen has closed.
  QCoro::Task<> openAiSettings(QWidget* from, bool diagnose);
  // "Analyse a project" over `from`; a start or "Open it" closes it and opens the map's editor.
  // Completes once the dialog closed and the editor it led to, if any, was left.
  QCoro::Task<> openAnalyseProjectDialog(QWidget* from);

 private:
  QWidget* makeHome();
  SettingsScreenServices settingsServices(QWidget* screen);
  // The save routes are made on first use and live as long as the screens.
  ExportServices exportServices();
  // The importers are made on first use and live as long as the screens.
  ImportServices importServices();
  ShareDialogServices shareServices();
  std::shared_ptr<const ExtendAiServices> extendAiServices();
  AnalyseProjectDialogServices analyseProjectServices();
  AnalyseProjectDialogOpeners analyseProjectOpeners();
  // The analysis's parts in the editor and the library; made on first use.
  AnalysisEditorParts& analysisParts();

  AppContext& context_;
  PlatformServices& services_;
  QString assetsFolder_;
  QPointer<MessageBarHost> messages_;
  // The application's page stack, which outlives every page pushed on it.
  QPointer<PageStack> pages_;
  std::unique_ptr<FileSaveService> fileSave_;
  std::unique_ptr<FolderExportService> folderExport_;
  std::shared_ptr<bool> backupRunning_ = std::make_shared<bool>(false);
  std::unique_ptr<ImporterRegistry> importers_;
  std::shared_ptr<bool> importRunning_ = std::make_shared<bool>(false);
  // The stored paces the analysis set-up reads; made on first use.
  std::unique_ptr<PaceStore> paces_;
  std::unique_ptr<AnalysisEditorParts> analysisParts_;
};

} // namespace corvane
