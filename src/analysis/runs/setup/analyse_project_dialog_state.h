#pragma once

#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/run/run_outcome.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/engine/setup/analysis_model_row.h"
#include "analysis/runs/setup/analyse_project_dialog_state_services.h"
#include "analysis/runs/setup/analyse_project_dialog_state_view.h"
#include "analysis/runs/setup/maps_made_from_folder.h"
#include "analysis/runs/setup/model_and_pace_refresh.h"
#include "analysis/runs/setup/project_folder_field_state.h"
#include "platform/cancel_token.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace corvane {

// The result of the last folder read: a refusal with its reason code, or what the scan found.
using FolderReadResult = std::variant<FolderScanRefused, FolderScanData>;

// What an action on an existing map of the folder does.
enum class ExistingMapAction { reanalyse, addLens };

// The reason a stop token gets when the dialog goes away, when "Stop" is pressed, when a newer
// folder read replaces a running one, and when the whole folder is chosen again.
namespace dialog_stop {
inline const QString left = QStringLiteral("the set-up was left");
inline const QString stopped = QStringLiteral("stopped");
inline const QString anotherFolder = QStringLiteral("another folder was chosen");
inline const QString wholeFolder = QStringLiteral("the whole folder was chosen");
} // namespace dialog_stop

// The state of the analyse-a-project dialog, with its value at construction.
struct AnalyseProjectDialogFields {
  std::optional<QString> folder;                  // the chosen project folder
  int folderReadCounter = 0;                      // raised by every read and every switch back to the whole folder
  std::shared_ptr<CancelToken> folderReadStop;    // the running folder read's token
  std::shared_ptr<CancelToken> startStop;         // the running start's token
  bool reading = false;                           // a folder read runs
  std::optional<FolderReadResult> scanResult;     // the last folder read's result
  std::optional<FolderScanData> wholeFolderScan;  // the whole chosen folder's scan, kept while a sub-project is chosen
  std::optional<Subproject> subproject;           // none: the whole folder
  AnalysisLens lens = AnalysisLens::architecture;
  AnalysisDepth depth = AnalysisDepth::standard;
  QString mapLanguage;                            // set from the system locale when shown
  std::optional<ModelSetupRecord> setupRecord;    // the runtime set-up the model row started
  bool starting = false;                          // a start runs
  std::optional<QString> startProblem;            // the message of the last failed start
  std::optional<QList<FolderMapEntry>> existingMaps;  // maps made from the folder, newest run first; none until looked up
  bool separateMapChosen = false;                 // "Create a separate map" was chosen
};

// The analyse-a-project dialog without its widgets: the folder read and its sub-projects, the
// maps already made from the folder, the choices, the model's check and set-up, and the starts.
// Every change emits `changed` once, after `view` was computed again; so does every change of the
// folder field (`folderField`), whose state is its own. All of it runs on the UI
// thread; answers of an older folder read or model check, and every answer after `leave`, are
// dropped.
class AnalyseProjectDialogState : public QObject {
  Q_OBJECT

 public:
  // `services` are completed by `withDefaults`.
  explicit AnalyseProjectDialogState(AnalyseProjectDialogServices services, QObject* parent = nullptr);
  // Leaves when it has not.
  ~AnalyseProjectDialogState() override;

  // When the dialog is first shown: the map language from the locale, the AI settings followed
  // (the model checked at once), the downloads watched and the field's last folder loaded.
  void show();
  // When the dialog goes away: late answers are dropped, and the folder read's and the start's
  // tokens are stopped with "the set-up was left".
  void leave();
  // True from construction until `leave`.
  bool shown() const { return shown_; }

  const AnalyseProjectDialogFields& fields() const { return fields_; }
  const AnalyseProjectDialogView& view() const { return view_; }
  ProjectFolderFieldState& folderField() { return *folderField_; }
  const AnalyseProjectDialogServices& services() const { return services_; }
  // The model's presence and pace, and the number of the newest model check.
  const std::optional<AnalysisModelPresence>& modelPresence() const { return model_.presence(); }
  const std::optional<PaceRecord>& pace() const { return model_.pace(); }
  int modelCheckCounter() const { return model_.refreshNumber(); }

  // --- the folder
  // A newly chosen folder, read as the whole folder; none clears it.
  QCoro::Task<> chooseFolder(std::optional<QString> folder);
  // Reads `path` (none: clears what a read showed); `adopt` keeps its scan as the whole folder's.
  QCoro::Task<> readFolder(std::optional<QString> path, bool adopt);
  // Looks up the maps made from `path` and keeps them when `requestNumber` is still current.
  QCoro::Task<> lookUpMapsOfFolder(QString path, int requestNumber);
  // One of the whole folder's sub-projects, or none for the whole folder again (its scan restored
  // without reading anything). Ignored while a start runs.
  void chooseSubproject(std::optional<Subproject> choice);
  // The folder to analyse: the chosen folder, joined with the chosen sub-project's path.
  std::optional<QString> projectFolder() const;

  // --- the choices
  void chooseLens(AnalysisLens lens);
  void chooseDepth(AnalysisDepth depth);
  void chooseMapLanguage(QString language);
  // "Create a separate map": the existing-map notice and its reason go.
  void chooseSeparateMap();

  // --- the model
  // The model check over `folder` with the learned window of the settings' model.
  AnalysisModelCheck checkModel(const AiSettings& settings, const QString& folder) const;
  QCoro::Task<> refreshModelAndPace();
  // The model row's action.
  QCoro::Task<> provisionModel(AnalysisModelAction action);
  // The runtime set-up ended (ready or needing the model): the form returns, the model's download
  // starts when it is missing, and the model is checked again.
  QCoro::Task<> afterProvisioning(bool modelPresent);
  // The set-up card closed: the form returns and the model is checked again.
  QCoro::Task<> refreshModel();

  // --- the starts
  // "Analyse": asks before the code leaves the computer, prepares the project and starts the
  // first analysis; a start opens its map. Errors reach the caller after the state was reset.
  QCoro::Task<> start(AiSettings settings);
  // "Stop" while a start prepares.
  void stopStart();
  // The existing-map notice's "Re-analyse project" and add-lens buttons.
  QCoro::Task<> runOnExistingMap(FolderMapEntry map, ExistingMapAction action);
  // "Open it", and a started action: the dialog is replaced by the map's editor.
  void openMap(const FolderMapEntry& map);

 signals:
  void changed();

 private:
  void rebuild();
  AnalyseProjectDialogView computeView() const;
  std::optional<ModelDownloadStatus> analysisModelDownloadOf(const AiSettings& settings) const;
  // Yes at once for a server on this computer; otherwise the user's answer.
  QCoro::Task<bool> codeMayLeave(const AiSettings& settings);
  void beginStart(const std::shared_ptr<CancelToken>& token);
  void endStart(const std::shared_ptr<CancelToken>& token, std::optional<QString> problem);
  void downloadsChanged();
  void provisionStateChanged(const runtimes::ProvisionState& state);
  void watchProvision();

  AnalyseProjectDialogServices services_;
  AnalyseProjectDialogFields fields_;
  AnalyseProjectDialogView view_;
  ModelAndPaceRefresh model_;
  std::unique_ptr<ProjectFolderFieldState> folderField_;
  std::optional<ModelDownloadStatus> lastDownload_;
  QMetaObject::Connection jobsListener_;
  QMetaObject::Connection limitsListener_;
  QMetaObject::Connection downloadsListener_;
  QMetaObject::Connection provisionListener_;
  bool shown_ = true;
  bool started_ = false;
};

} // namespace corvane
