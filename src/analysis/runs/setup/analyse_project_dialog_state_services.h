#pragma once

#include "analysis/engine/folder/project_file_system.h"
#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/runs/actions/action_outcome.h"
#include "analysis/runs/setup/maps_made_from_folder.h"
#include "analysis/runs/setup/model_and_pace_refresh.h"
#include "analysis/runs/setup/project_folder_check.h"
#include "runtimes/setup/runtime_provisioner.h"
#include "settings/ai/local_model_setup.h"
#include "settings/ai_settings.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AiJobRegistry;
class AiSettingsSource;
class AnalysisActions;
class AppDatabase;
class ContextLimitStore;
class FilePicker;
class TrackedSettings;

namespace runtimes {
class RuntimeProvisioners;
class ModelDownloadManager;
} // namespace runtimes

// The folder the set-up dialog accepted last: read when it opens, written when the user picks one.
struct LastFolderStore {
  std::function<QCoro::Task<std::optional<QString>>()> read;
  std::function<QCoro::Task<>(QString path)> save;
};

// The download of the analysis model into its runtime, as the dialog's model row sees it.
struct AnalysisModelDownloads {
  // The download of (model, runtime id), or none.
  std::function<std::optional<ModelDownloadStatus>(QString model, QString runtimeId)> entry;
  // Calls `onChange` after every change of the downloads while `receiver` lives.
  std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> onChange)> watch;
};

// The set-up of a local runtime that "Get the model" starts.
struct RuntimeSetupAccess {
  // Brings the runtime up at `endpoint` and tells whether it has `model`; may throw.
  std::function<QCoro::Task<runtimes::ProvisionOutcome>(QString runtimeId, QString endpoint, QString model)> provision;
  // Where the runtime's set-up stands now; none when it cannot be set up here.
  std::function<std::optional<runtimes::ProvisionState>(QString runtimeId)> state;
  // Calls `onChange` with every new state of the runtime's set-up while `receiver` lives.
  std::function<QMetaObject::Connection(QString runtimeId, QObject* receiver,
                                        std::function<void(const runtimes::ProvisionState&)> onChange)>
      watch;
};

// Starts the first analysis of a prepared project ("analyse a project"); the default starts it as
// the application's current analysis through the actions service.
using StartNewAnalysisFunction = std::function<ActionOutcome(std::shared_ptr<AnalysisProject> project, QString mapLanguage,
                                                             AnalysisLimits limits, AiSettings settings)>;

// Everything the analyse-a-project dialog's state reads, asks or starts, each replaceable in tests.
// Fields left empty are filled by `withDefaults` from the stores given here; the three that show
// something over the dialog (`downloadModelAndShowAction`, `openAiSettingsAction`,
// `confirmCodeLeavesComputer`) are bound by the dialog widget to itself.
struct AnalyseProjectDialogServices {
  // --- the application's stores and holders
  AppDatabase* database = nullptr;          // the maps made from a folder
  AnalysisActions* actions = nullptr;       // the starts and the actions on an existing map
  AiSettingsSource* aiSettings = nullptr;   // required: followed while the dialog is shown
  AiJobRegistry* jobs = nullptr;            // who holds the model; none: nobody
  ContextLimitStore* contextLimits = nullptr;  // the learned windows; none: nothing learned
  TrackedSettings* settings = nullptr;      // where the last folder is kept
  // The folder walk, validation and real paths; the actions' own file system by default.
  std::shared_ptr<const ProjectFileSystem> fileSystem;
  // The platform's locale name ("de_DE.UTF-8"), read once by the application.
  QString systemLocaleName;

  // --- the folder
  // The system's folder dialog; its `folder` may throw, which the field shows as a problem line.
  FilePicker* filePicker = nullptr;
  std::function<QCoro::Task<std::optional<RepoFolderProblem>>(QString path)> folderValidator;
  LastFolderStore lastFolderStore;
  std::function<QList<FolderMapEntry>(QString path, std::optional<QString> resolved)> mapsOfFolderFunction;
  // The folder's real path with every link followed; none when it cannot be resolved.
  std::function<QCoro::Task<std::optional<QString>>(QString path)> realPathOfFolder;

  // --- the model
  // Required: the stored pace and the runtime's answer whether it has the model
  // (`ModelAndPaceRefresh::standard` gives the `PaceStore`'s and `runtimeModelCheck`).
  ModelAndPaceRefresh::Services modelAndPace;
  AnalysisModelDownloads analysisModelDownload;
  RuntimeSetupAccess runtimeSetup;
  // Starts the model's download when one is given, then shows the downloads sheet of the runtime
  // at `endpoint`; completes when the sheet closes.
  std::function<QCoro::Task<>(QString endpoint, QString runtimeId, std::optional<QString> model)> downloadModelAndShowAction;
  // Shows the AI settings; completes when they close.
  std::function<QCoro::Task<>()> openAiSettingsAction;
  // Whether the project's code may go to the AI server (asked only for one not on this computer).
  std::function<QCoro::Task<bool>()> confirmCodeLeavesComputer;

  // --- the starts
  StartNewAnalysisFunction startNew;
  // Replaces the dialog by the map editor on the map.
  std::function<void(QString mapId, QString mapTitle)> openMap;
};

// `services` with every empty injectable that a given store can fill filled from it: the folder
// checks over the file system, the last folder over the settings, the maps of a folder over the
// database, the start over the actions service.
AnalyseProjectDialogServices withDefaults(AnalyseProjectDialogServices services);

// The runtime set-up over the application's provisioners, which must outlive every use.
RuntimeSetupAccess runtimeSetupOf(runtimes::RuntimeProvisioners& provisioners);

// The analysis model's download as the local model set-up reports it, watched on the download
// manager, which must outlive every use.
AnalysisModelDownloads analysisModelDownloadsOf(const LocalModelSetup& setup, runtimes::ModelDownloadManager& manager);

} // namespace corvane
