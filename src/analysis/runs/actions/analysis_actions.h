#pragma once

#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/runs/actions/action_outcome.h"
#include "analysis/runs/actions/action_state.h"
#include "analysis/runs/actions/analysis_action_services.h"
#include "platform/cancel_token.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

struct AnalysisRun;

namespace action_text {
inline const QString stillGoing = QStringLiteral("The analysis is still going.");
inline const QString noAnalysis = QStringLiteral("This map has no analysis to run again.");
inline const QString notAFolder = QStringLiteral("That is not a folder this computer can open. The map still points where it did.");
inline const QString chooseFolder = QStringLiteral("Choose folder");
} // namespace action_text

// The one entry for every action that changes which analysis works on a map after its first
// run. At most one action runs per map at a time; the running action's stop token is published
// per map so the screens can offer Stop while it prepares. The application holds one; once it is
// disposed, work still under way finishes but publishes nothing (`alive` turns false).
class AnalysisActions {
 public:
  // An action of one map: given the stop token it watches, gives its outcome.
  using Action = std::function<QCoro::Task<ActionOutcome>(std::shared_ptr<CancelToken> stop)>;

  explicit AnalysisActions(AnalysisActionServices services);
  ~AnalysisActions();
  AnalysisActions(const AnalysisActions&) = delete;
  AnalysisActions& operator=(const AnalysisActions&) = delete;

  // Only the first call does anything.
  void dispose();
  bool alive() const { return *alive_; }
  // The flag the engines' screen callbacks read (AnalysisEngineSetup::alive).
  const std::shared_ptr<bool>& aliveFlag() const { return alive_; }
  const AnalysisActionServices& services() const { return services_; }
  // Builds an engine with the injected factory, else createAnalysisEngine on the map's queue. The
  // seams the screens need are filled unless the caller set them: this service's `alive` flag,
  // the run's highlight in the AI change markers, the map's document provider (whose reloads the
  // engine paces) and the application's indexer.
  std::unique_ptr<AnalysisRunEngine> makeEngine(AnalysisEngineSource source, AnalysisEngineSetup setup) const;
  // Makes `engine` the application's current analysis and closes the one held before.
  void holdEngine(std::shared_ptr<HeldAnalysisEngine> engine);
  // Starts the engine's session without waiting for it; its start writes the run into the journal.
  void startSession(std::shared_ptr<AnalysisRunEngine> engine, AiSettings settings);
  // The screens point the folder dialog here once they exist.
  void setFilePicker(FilePicker* picker) { services_.filePicker = picker; }

  // The per-map state the screens watch.
  ActionStopTokens& actionStopTokens() { return stopTokens_; }
  AnalysisPanelRequests& analysisPanelRequests() { return panelRequests_; }
  SheetRunSummaryProvider& sheetRunSummaries() { return *sheetSummaries_; }
  ProjectFolderOfMap& projectFolderOfMap() { return projectFolders_; }

  // Runs `action` unless one already runs for the map ("The analysis is still going."), with
  // `stop` or a new token in the map's slot meanwhile. A stopped action's refusal becomes an
  // empty one; an action that throws leaves the slot empty and the error reaches the caller.
  QCoro::Task<ActionOutcome> runExclusive(QString mapId, std::shared_ptr<CancelToken> stop, Action action);
  // The held engine is in a session of this map that has not ended.
  bool isRunning(const QString& mapId) const;
  // Without a sheet the map's newest run; with one the newest run on that sheet, none when it has none.
  std::optional<AnalysisRun> findRun(const QString& mapId, const std::optional<QString>& sheetId);
  // The map's run summaries are read again and their watchers rebuild.
  void refreshBanner(const QString& mapId);
  // Remembers in the run the banner shows that the user kept it as it is; a failure is only logged.
  void dismissBanner(const QString& mapId, const std::optional<QString>& sheetId);
  // The system folder dialog "Choose folder"; none when cancelled or when there is no dialog.
  QCoro::Task<std::optional<QString>> pickFolder(std::optional<QString> initialFolder = std::nullopt);

  // Fills the map's project folder from its latest run unless one is known; a failure is logged.
  void lookUpProjectFolder(const QString& mapId);
  // Sets the map's project folder while the service is alive.
  void publishProjectFolder(const QString& mapId, const QString& folder);
  // Points every run of the map at `folder`: none on success, else the refusal text.
  QCoro::Task<std::optional<QString>> relinkProjectFolder(QString mapId, QString folder);

  // Carries on the map's interrupted run on the sheet (else its newest run), with a new stop token.
  QCoro::Task<ActionOutcome> carryOn(QString mapId, std::optional<QString> sheetId = std::nullopt);
  // The checks of a carry-on and the carry-on itself, under the exclusive runner's token.
  QCoro::Task<ActionOutcome> carryOnChecked(QString mapId, std::shared_ptr<CancelToken> stop, std::optional<QString> sheetId);
  // Runs the project again into the run's sheet, everything or only what changed.
  QCoro::Task<ActionOutcome> analyseAgain(QString mapId, std::shared_ptr<CancelToken> stop = nullptr, bool everything = false,
                                          std::optional<QString> sheetId = std::nullopt);
  // Analyses the project of the map's newest run under `lens` into a new sheet.
  QCoro::Task<ActionOutcome> analyseAnotherLens(QString mapId, AnalysisLens lens, std::shared_ptr<CancelToken> stop = nullptr,
                                                std::optional<QString> mapLanguage = std::nullopt,
                                                std::optional<AnalysisLimits> limits = std::nullopt);

 private:
  QCoro::Task<ActionOutcome> runAction(QString mapId, std::shared_ptr<CancelToken> token, Action action);
  void emptySlotOf(const QString& mapId, const std::shared_ptr<CancelToken>& token);

  AnalysisActionServices services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ActionStopTokens stopTokens_;
  AnalysisPanelRequests panelRequests_;
  ProjectFolderOfMap projectFolders_;
  std::unique_ptr<SheetRunSummaryProvider> sheetSummaries_;
};

// Asks for the new location of the map's project folder and points the map at it: none when the
// map was re-pointed, an empty text when nothing was done (cancelled, or a blank path), else the
// refusal text.
QCoro::Task<std::optional<QString>> pickAndRelinkFolder(AnalysisActions& actions, QString mapId);

} // namespace corvane
