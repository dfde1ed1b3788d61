/*
 * Fills the gaps in a services record and wraps the runtime provisioners and the download manager
 * in the small function structs that the dialog's state calls. `withDefaults` keeps whatever the
 * caller set and derives the rest from the stores in the same record; a function whose store is
 * absent stays empty. Apart from the shared file system, the defaults hold stores by raw pointer
 * or reference, so those objects must outlive the returned structs.
 */
#include "analysis/runs/setup/analyse_project_dialog_state_services.h"

#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/current_analysis_start.h"
#include "analysis/runs/setup/last_folder.h"
#include "runtimes/downloads/model_download_manager.h"

namespace corvane {

AnalyseProjectDialogServices withDefaults(AnalyseProjectDialogServices services) {
  // Filled before the folder checks, because their lambdas copy this pointer when they are
  // created; in the other order they would keep a null file system.
  if (!services.fileSystem) services.fileSystem = services.actions ? services.actions->services().fileSystem : localFileSystem();
  if (!services.filePicker && services.actions) services.filePicker = services.actions->services().filePicker;
  if (!services.folderValidator)
    services.folderValidator = [fileSystem = services.fileSystem](QString path) {
      return validateProjectFolder(std::move(path), fileSystem);
    };
  if (!services.realPathOfFolder)
    services.realPathOfFolder = [fileSystem = services.fileSystem](QString path) {
      return realPathOfFolder(std::move(path), fileSystem);
    };
  if (TrackedSettings* settings = services.settings) {
    // Read and save are tested separately, so a caller can replace one and keep the settings for
    // the other.
    if (!services.lastFolderStore.read) services.lastFolderStore.read = [settings] { return readLastFolder(*settings); };
    if (!services.lastFolderStore.save)
      services.lastFolderStore.save = [settings](QString path) { return saveLastFolder(*settings, std::move(path)); };
  }
  if (!services.mapsOfFolderFunction && services.database)
    services.mapsOfFolderFunction = [database = services.database](QString path, std::optional<QString> resolved) {
      return mapsMadeFromFolder(*database, path, resolved);
    };
  if (!services.startNew && services.actions)
    services.startNew = [actions = services.actions](std::shared_ptr<AnalysisProject> project, QString mapLanguage,
                                                     AnalysisLimits limits, AiSettings settings) {
      return startNewCurrentAnalysis(*actions, std::move(project), std::move(mapLanguage), limits, std::move(settings));
    };
  return services;
}

RuntimeSetupAccess runtimeSetupOf(runtimes::RuntimeProvisioners& provisioners) {
  RuntimeSetupAccess access;
  // The provisioner is looked up by runtime id on each call, so one access serves different
  // runtimes.
  access.provision = [&provisioners](QString runtimeId, QString endpoint, QString model) {
    return provisioners.provisionerFor(runtimeId).provision(std::move(endpoint), std::move(model));
  };
  access.state = [&provisioners](QString runtimeId) -> std::optional<runtimes::ProvisionState> {
    return provisioners.provisionerFor(runtimeId).state();
  };
  access.watch = [&provisioners](QString runtimeId, QObject* receiver,
                                 std::function<void(const runtimes::ProvisionState&)> onChange) {
    // `receiver` is the connection's context object: Qt drops the connection when it is destroyed,
    // and the returned handle allows an earlier disconnect.
    return QObject::connect(&provisioners.provisionerFor(runtimeId), &runtimes::RuntimeProvisioner::changed, receiver,
                            std::move(onChange));
  };
  return access;
}

AnalysisModelDownloads analysisModelDownloadsOf(const LocalModelSetup& setup, runtimes::ModelDownloadManager& manager) {
  AnalysisModelDownloads downloads;
  downloads.entry = setup.download;
  downloads.watch = [&manager](QObject* receiver, std::function<void()> onChange) {
    return QObject::connect(&manager, &runtimes::ModelDownloadManager::changed, receiver,
                            [onChange = std::move(onChange)] { onChange(); });
  };
  return downloads;
}

} // namespace corvane
