/*
 * Holds the state behind the project analysis dialog. Choices, service signals and finished tasks
 * write into fields_, and rebuild() derives view_ from it and emits changed. show() attaches the
 * listeners once, and leave() cancels the work and ends updates for good. Coroutines that touch
 * the state after a wait first check that the object still exists. Folder reads also carry a
 * number from folderReadCounter, so that a late answer for an earlier folder is dropped.
 */
#include "analysis/runs/setup/analyse_project_dialog_state.h"

#include "ai/providers/jobs/ai_job_registry.h"
#include "ai/providers/limits/context_limit_store.h"
#include "ai/providers/limits/model_limit_key.h"
#include "analysis/engine/project/folder_scan_task.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/engine/setup/analysis_models.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/run_limits.h"
#include "analysis/runs/setup/map_language.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "settings/ai_settings_source.h"

#include <QDir>
#include <QPointer>

namespace corvane {

namespace {

// An empty status equals neither value, so no download counts as inactive.
bool downloadActive(const std::optional<ModelDownloadStatus>& status) {
  return status == ModelDownloadStatus::queued || status == ModelDownloadStatus::running;
}

} // namespace

// model_ and folderField_ are built from services_, so it has to be declared before them in the
// class.
AnalyseProjectDialogState::AnalyseProjectDialogState(AnalyseProjectDialogServices services, QObject* parent)
    : QObject(parent),
      services_(withDefaults(std::move(services))),
      model_(*services_.aiSettings, services_.modelAndPace, [this] { rebuild(); }),
      folderField_(std::make_unique<ProjectFolderFieldState>(
          services_, [this](std::optional<QString> folder) { fireAndForget(chooseFolder(std::move(folder))); })) {
  // Filled directly instead of through rebuild(), so a view exists before show() without a signal.
  view_ = computeView();
  // The dialog follows one signal: the field's own changes come through it as well.
  connect(folderField_.get(), &ProjectFolderFieldState::changed, this, [this] {
    if (shown_) emit changed();
  });
}

AnalyseProjectDialogState::~AnalyseProjectDialogState() { leave(); }

// Works once. After leave() it does nothing, so a dialog that was left cannot be started again.
void AnalyseProjectDialogState::show() {
  if (started_ || !shown_) return;
  started_ = true;
  fields_.mapLanguage = languageForLocale(services_.systemLocaleName);
  connect(services_.aiSettings, &AiSettingsSource::changed, this, [this] { rebuild(); });
  if (services_.jobs) jobsListener_ = connect(services_.jobs, &AiJobRegistry::currentChanged, this, [this] { rebuild(); });
  if (services_.contextLimits)
    limitsListener_ = connect(services_.contextLimits, &ContextLimitStore::changed, this, [this] { rebuild(); });
  if (services_.analysisModelDownload.watch)
    downloadsListener_ = services_.analysisModelDownload.watch(this, [this] { downloadsChanged(); });
  // The baseline for downloadsChanged(); without it a download already under way would look like a
  // change at the first notice.
  lastDownload_ = analysisModelDownloadOf(services_.aiSettings->value());
  // Following the settings checks the model at once and rebuilds with each answer.
  model_.start();
  rebuild();
  fireAndForget(folderField_->loadLastFolder());
}

// Also called by the destructor; the guard makes a second call harmless.
void AnalyseProjectDialogState::leave() {
  if (!shown_) return;
  // Cleared first, so that anything set off by the cancels below finds the dialog left and
  // rebuild() does nothing.
  shown_ = false;
  model_.leave();
  folderField_->leave();
  // Makes the answers of pending folder reads and map lookups stale.
  ++fields_.folderReadCounter;
  if (fields_.folderReadStop) fields_.folderReadStop->cancel(dialog_stop::left);
  if (fields_.startStop) fields_.startStop->cancel(dialog_stop::left);
  disconnect(services_.aiSettings, nullptr, this, nullptr);
  // Some of these connections may never have been made; disconnecting an empty handle has no
  // effect in Qt.
  disconnect(jobsListener_);
  disconnect(limitsListener_);
  disconnect(downloadsListener_);
  disconnect(provisionListener_);
}

// The view is replaced before the signal, so listeners read the new one.
void AnalyseProjectDialogState::rebuild() {
  if (!shown_) return;
  view_ = computeView();
  emit changed();
}

// Asks about the provider's default analysis model, not the model in the settings. None when there
// is no such model or no way to look it up.
std::optional<ModelDownloadStatus> AnalyseProjectDialogState::analysisModelDownloadOf(const AiSettings& settings) const {
  const std::optional<QString> model = defaultAnalysisModel(settings.providerId);
  if (!model || !services_.analysisModelDownload.entry) return std::nullopt;
  return services_.analysisModelDownload.entry(*model, settings.providerId);
}

// --- the folder

QCoro::Task<> AnalyseProjectDialogState::chooseFolder(std::optional<QString> folder) {
  fields_.folder = folder;
  // The scan and the subproject belong to the previous folder. They go before the read starts, so
  // the view does not mix two folders.
  fields_.wholeFolderScan.reset();
  fields_.subproject.reset();
  rebuild();
  QCoro::Task<> reading = readFolder(std::move(folder), true);
  co_await std::move(reading);
}

// Starts a read that replaces the one before it; no path just clears the results. With adopt the
// scan is also kept as the whole folder's, which chooseSubproject() later returns to without
// scanning.
QCoro::Task<> AnalyseProjectDialogState::readFolder(std::optional<QString> path, bool adopt) {
  QPointer<AnalyseProjectDialogState> self(this);
  // If folder A gets number 4 and folder B then gets 5, the answer for A finds 4 != 5 and is
  // dropped.
  const int request = ++fields_.folderReadCounter;
  if (fields_.folderReadStop) fields_.folderReadStop->cancel(dialog_stop::anotherFolder);
  const std::shared_ptr<CancelToken> token = path ? CancelToken::create() : nullptr;
  fields_.folderReadStop = token;
  fields_.startProblem.reset();
  fields_.scanResult.reset();
  fields_.existingMaps.reset();
  fields_.separateMapChosen = false;
  fields_.reading = path.has_value();
  rebuild();
  if (!path) co_return;

  // Runs beside the scan under the same number, so the maps may arrive before or after the scan
  // result.
  fireAndForget(lookUpMapsOfFolder(*path, request));
  FolderScanOutcome outcome = FolderScanCancelled{};
  try {
    QCoro::Task<FolderScanOutcome> scanning = scanProjectFolderOnWorker(*path, services_.fileSystem, token);
    outcome = co_await std::move(scanning);
  } catch (...) {
    Log::error(QStringLiteral("[code-analysis] the folder could not be read"), {}, std::current_exception());
    // An exception becomes a refusal, so the reading state ends and the view has a result to show.
    outcome = FolderScanRefused{QStringLiteral("folder")};
  }
  // self is tested first because no member may be read once the object is gone. The places that
  // cancel a read also raise the counter, so the reading flag then belongs to whoever raised it.
  if (!self || !shown_ || fields_.folderReadCounter != request || std::holds_alternative<FolderScanCancelled>(outcome)) co_return;
  if (fields_.folderReadStop == token) fields_.folderReadStop.reset();
  fields_.reading = false;
  if (FolderScanData* data = std::get_if<FolderScanData>(&outcome)) {
    // Copied here because the next line moves the data away.
    if (adopt) fields_.wholeFolderScan = *data;
    fields_.scanResult = std::move(*data);
  } else {
    fields_.scanResult = std::get<FolderScanRefused>(outcome);
  }
  rebuild();
}

// Looks up the maps made from a folder, by its given path and, where possible, its resolved one.
// Failing to resolve falls back to the given path alone; failing to look up gives an empty list.
// Either way existingMaps ends up set, while an unset value means the answer is still awaited.
QCoro::Task<> AnalyseProjectDialogState::lookUpMapsOfFolder(QString path, int requestNumber) {
  QPointer<AnalyseProjectDialogState> self(this);
  QList<FolderMapEntry> maps;
  try {
    std::optional<QString> resolved;
    if (services_.realPathOfFolder) {
      try {
        QCoro::Task<std::optional<QString>> resolving = services_.realPathOfFolder(path);
        resolved = co_await std::move(resolving);
      } catch (...) {
        resolved.reset();
      }
    }
    // Needed before services_ is used again, as the object may have gone during the wait.
    if (!self || !shown_ || fields_.folderReadCounter != requestNumber) co_return;
    if (services_.mapsOfFolderFunction) maps = services_.mapsOfFolderFunction(path, resolved);
  } catch (...) {
    Log::debug(QStringLiteral("[code-analysis] the maps of a folder could not be looked up"),
               LogFields{ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    maps.clear();
  }
  if (!self || !shown_ || fields_.folderReadCounter != requestNumber) co_return;
  fields_.existingMaps = std::move(maps);
  rebuild();
}

void AnalyseProjectDialogState::chooseSubproject(std::optional<Subproject> choice) {
  if (fields_.starting || !shown_) return;
  const auto pathOf = [](const std::optional<Subproject>& subproject) { return subproject ? std::optional(subproject->path) : std::nullopt; };
  // Subprojects are compared by path alone, and none equals none, so choosing the same one again
  // reads nothing.
  if (pathOf(choice) == pathOf(fields_.subproject)) return;
  fields_.subproject = std::move(choice);
  if (fields_.subproject || !fields_.wholeFolderScan) {
    // Without adopt, the subproject's scan does not overwrite the stored scan of the whole folder.
    fireAndForget(readFolder(projectFolder(), false));
    return;
  }
  // Back to the whole folder: its scan is still at hand, so nothing is read again.
  const int request = ++fields_.folderReadCounter;
  if (fields_.folderReadStop) fields_.folderReadStop->cancel(dialog_stop::wholeFolder);
  fields_.folderReadStop.reset();
  fields_.startProblem.reset();
  fields_.scanResult = *fields_.wholeFolderScan;
  fields_.reading = false;
  fields_.existingMaps.reset();
  fields_.separateMapChosen = false;
  rebuild();
  // The maps found so far were for the subproject's path, so they are looked up afresh under the
  // new number.
  if (fields_.folder) fireAndForget(lookUpMapsOfFolder(*fields_.folder, request));
}

// The folder the analysis works on. Folder /work/app with subproject libs//core gives
// /work/app/libs/core: empty segments are skipped. A folder that already ends in a slash, such as
// /, gets no second one.
std::optional<QString> AnalyseProjectDialogState::projectFolder() const {
  if (!fields_.folder) return std::nullopt;
  if (!fields_.subproject) return fields_.folder;
  QString folder = *fields_.folder;
  for (const QString& segment : fields_.subproject->path.split(u'/', Qt::SkipEmptyParts)) {
    if (!folder.endsWith(u'/')) folder += u'/';
    folder += segment;
  }
  return folder;
}

// --- the choices

void AnalyseProjectDialogState::chooseLens(AnalysisLens lens) {
  fields_.lens = lens;
  // A new lens drops the problem of the last start; changing the depth or the language leaves it
  // standing.
  fields_.startProblem.reset();
  rebuild();
}

void AnalyseProjectDialogState::chooseDepth(AnalysisDepth depth) {
  fields_.depth = depth;
  rebuild();
}

void AnalyseProjectDialogState::chooseMapLanguage(QString language) {
  fields_.mapLanguage = std::move(language);
  rebuild();
}

void AnalyseProjectDialogState::chooseSeparateMap() {
  fields_.separateMapChosen = true;
  rebuild();
}

// --- the model

AnalysisModelCheck AnalyseProjectDialogState::checkModel(const AiSettings& settings, const QString& folder) const {
  // A limit stored for this model goes into the check; without a store the check runs with none.
  const std::optional<ContextLimit> learned =
      services_.contextLimits ? services_.contextLimits->entryFor(modelLimitKey(settings)) : std::nullopt;
  return checkAnalysisModel(services_.fileSystem, learned, fields_.lens, folder, settings);
}

QCoro::Task<> AnalyseProjectDialogState::refreshModelAndPace() {
  if (!shown_) co_return;
  QCoro::Task<> refreshing = model_.refresh();
  co_await std::move(refreshing);
}

void AnalyseProjectDialogState::downloadsChanged() {
  const std::optional<ModelDownloadStatus> now = analysisModelDownloadOf(services_.aiSettings->value());
  const bool statusChanged = now != lastDownload_;
  lastDownload_ = now;
  rebuild();
  // Checks the model again just when a download stops being active. From queued to running only
  // the view is rebuilt; from running to any inactive status, or to no entry, the check runs too.
  if (statusChanged && !downloadActive(now)) fireAndForget(refreshModelAndPace());
}

void AnalyseProjectDialogState::watchProvision() {
  // The old listener goes first, so at most one setup is followed; without a setup record none is.
  disconnect(provisionListener_);
  if (!fields_.setupRecord || !services_.runtimeSetup.watch) return;
  provisionListener_ = services_.runtimeSetup.watch(fields_.setupRecord->runtimeId, this,
                                                    [this](const runtimes::ProvisionState& state) { provisionStateChanged(state); });
}

// The end of a setup can arrive here and as the outcome awaited in provisionModel(). Whichever
// comes first clears the record, and the other then stops at the guard. A cancel that carries
// notes keeps the record.
void AnalyseProjectDialogState::provisionStateChanged(const runtimes::ProvisionState& state) {
  rebuild();
  if (!fields_.setupRecord || !shown_) return;
  if (state.phase == runtimes::ProvisionPhase::ready)
    fireAndForget(afterProvisioning(state.modelPresent));
  else if (state.phase == runtimes::ProvisionPhase::canceled && state.notes.isEmpty())
    fireAndForget(refreshModel());
}

QCoro::Task<> AnalyseProjectDialogState::provisionModel(AnalysisModelAction action) {
  QPointer<AnalyseProjectDialogState> self(this);
  if (!shown_) co_return;
  // Copied before any wait, since rebuild() replaces view_.
  const std::optional<AiSettings> usable = view_.usableSettings;
  switch (action) {
    case AnalysisModelAction::getModel: {
      // An existing record means a setup is already held, so a second request does nothing.
      if (!usable || fields_.setupRecord || !services_.runtimeSetup.provision) co_return;
      const ModelSetupRecord record{effectiveBaseUrl(*usable), usable->providerId, usable->model};
      fields_.setupRecord = record;
      // Watching starts before provisioning, so states reported during the call are followed too.
      watchProvision();
      rebuild();
      bool failed = false;
      std::optional<runtimes::ProvisionOutcome> outcome;
      try {
        QCoro::Task<runtimes::ProvisionOutcome> provisioning =
            services_.runtimeSetup.provision(record.runtimeId, record.endpoint, record.model);
        outcome = co_await std::move(provisioning);
      } catch (...) {
        Log::error(QStringLiteral("[code-analysis] provisioning ended with an error"), {}, std::current_exception());
        failed = true;
      }
      if (!self || !shown_) co_return;
      if (failed) {
        QCoro::Task<> returning = refreshModel();
        co_await std::move(returning);
      } else if (outcome == runtimes::ProvisionOutcome::ready || outcome == runtimes::ProvisionOutcome::needsDownload) {
        QCoro::Task<> after = afterProvisioning(outcome == runtimes::ProvisionOutcome::ready);
        co_await std::move(after);
      }
      // Returns instead of breaking, because the paths that finish the setup refresh the model
      // themselves.
      co_return;
    }
    case AnalysisModelAction::openSettings: {
      if (services_.openAiSettingsAction) {
        QCoro::Task<> opening = services_.openAiSettingsAction();
        co_await std::move(opening);
      }
      break;
    }
    // Goes straight to the refresh below the switch.
    case AnalysisModelAction::checkAgain: break;
    case AnalysisModelAction::showDownloads: {
      if (!usable) co_return;
      if (services_.downloadModelAndShowAction) {
        QCoro::Task<> showing = services_.downloadModelAndShowAction(effectiveBaseUrl(*usable), usable->providerId, std::nullopt);
        co_await std::move(showing);
      }
      break;
    }
  }
  if (!self || !shown_) co_return;
  QCoro::Task<> refreshing = refreshModelAndPace();
  co_await std::move(refreshing);
}

QCoro::Task<> AnalyseProjectDialogState::afterProvisioning(bool modelPresent) {
  QPointer<AnalyseProjectDialogState> self(this);
  if (!fields_.setupRecord || !shown_) co_return;
  const ModelSetupRecord record = *fields_.setupRecord;
  // Cleared before the first wait, so a second call for the same setup ends at the guard. The copy
  // above keeps the values for the download.
  fields_.setupRecord.reset();
  disconnect(provisionListener_);
  rebuild();
  if (!modelPresent && services_.downloadModelAndShowAction) {
    QCoro::Task<> downloading = services_.downloadModelAndShowAction(record.endpoint, record.runtimeId, record.model);
    co_await std::move(downloading);
  }
  if (!self || !shown_) co_return;
  QCoro::Task<> refreshing = refreshModelAndPace();
  co_await std::move(refreshing);
}

// Gives up the current setup and checks the model again; without a setup record it does nothing,
// unlike refreshModelAndPace().
QCoro::Task<> AnalyseProjectDialogState::refreshModel() {
  if (!fields_.setupRecord || !shown_) co_return;
  fields_.setupRecord.reset();
  disconnect(provisionListener_);
  rebuild();
  QCoro::Task<> refreshing = refreshModelAndPace();
  co_await std::move(refreshing);
}

// --- the starts

QCoro::Task<bool> AnalyseProjectDialogState::codeMayLeave(const AiSettings& settings) {
  // A loopback endpoint stays on this computer, so there is nothing to ask.
  if (classifyEndpoint(effectiveBaseUrl(settings)) == EndpointReach::loopback) co_return true;
  // With no way to ask, the answer is no.
  if (!services_.confirmCodeLeavesComputer) co_return false;
  QCoro::Task<bool> asking = services_.confirmCodeLeavesComputer();
  const bool yes = co_await std::move(asking);
  co_return yes;
}

// Pairs with endStart(): from here until then starting blocks other starts and changes of
// subproject, and startStop is what stopStart() cancels.
void AnalyseProjectDialogState::beginStart(const std::shared_ptr<CancelToken>& token) {
  fields_.starting = true;
  fields_.startProblem.reset();
  fields_.startStop = token;
  rebuild();
}

void AnalyseProjectDialogState::endStart(const std::shared_ptr<CancelToken>& token, std::optional<QString> problem) {
  if (fields_.startStop == token) fields_.startStop.reset();
  fields_.starting = false;
  // An empty text counts as no problem.
  fields_.startProblem = problem && !problem->isEmpty() ? problem : std::nullopt;
  rebuild();
}

// Asks for consent, checks the model, prepares the project and starts the run. Settings come by
// value because the coroutine outlives the caller's expression.
QCoro::Task<> AnalyseProjectDialogState::start(AiSettings settings) {
  QPointer<AnalyseProjectDialogState> self(this);
  if (fields_.starting || !shown_ || !projectFolder()) co_return;
  // The code goes to the server only once the user agreed, before anything is read.
  QCoro::Task<bool> asking = codeMayLeave(settings);
  const bool agreed = co_await std::move(asking);
  // Another start may have begun while the question was open, so starting is tested again.
  if (!self || !shown_ || !agreed || fields_.starting) co_return;
  // Read again after the question, as the user may have picked another folder meanwhile.
  const std::optional<QString> folder = projectFolder();
  if (!folder) co_return;

  const AnalysisModelCheck check = checkModel(settings, *folder);
  // Ends quietly before beginStart(), so there is no starting state to undo.
  if (!check.ready()) co_return;
  const AnalysisLimits limits = limitsForDepth(fields_.depth, fields_.lens);
  const QString language = fields_.mapLanguage;
  const std::shared_ptr<CancelToken> token = CancelToken::create();
  beginStart(token);

  std::optional<StartedAnalysis> started;
  try {
    QCoro::Task<ProjectPrepareOutcome> preparing = check.project->prepare(token);
    const ProjectPrepareOutcome prepared = co_await std::move(preparing);
    if (!self) co_return;
    // Both stopStart() and leave() cancel the token. A stop is the user's own doing, so it ends
    // without a problem text.
    if (!shown_ || token->isCancelled()) {
      endStart(token, std::nullopt);
      co_return;
    }
    std::optional<QString> problem;
    if (!prepared.ready()) {
      problem = preparationFailureText(*prepared.refusal);
    } else {
      ActionOutcome outcome = services_.startNew(check.project, language, limits, settings);
      if (const ActionRefused* refused = refusalOf(outcome))
        problem = refused->message;
      else
        started = std::get<StartedAnalysis>(std::move(outcome));
    }
    endStart(token, problem);
  } catch (...) {
    // Ends the starting state before the error travels on; otherwise further starts would stay
    // blocked.
    if (self) endStart(token, std::nullopt);
    throw;
  }
  // Comes after endStart(), so the dialog no longer counts as starting when the map opens.
  if (started && shown_ && services_.openMap) services_.openMap(started->engine->mapId(), started->title);
}

// Only signals the stop. The starting state lasts until the running coroutine notices and calls
// endStart(); a second press changes nothing.
void AnalyseProjectDialogState::stopStart() {
  if (!fields_.startStop || fields_.startStop->isCancelled()) return;
  fields_.startStop->cancel(dialog_stop::stopped);
  rebuild();
}

QCoro::Task<> AnalyseProjectDialogState::runOnExistingMap(FolderMapEntry map, ExistingMapAction action) {
  QPointer<AnalyseProjectDialogState> self(this);
  if (fields_.starting || !shown_ || !services_.actions) co_return;
  // The lens is taken before the question, while language and depth are read after it.
  const AnalysisLens lens = fields_.lens;
  QCoro::Task<bool> asking = codeMayLeave(services_.aiSettings->value());
  const bool agreed = co_await std::move(asking);
  if (!self || !shown_ || !agreed || fields_.starting) co_return;

  const std::shared_ptr<CancelToken> token = CancelToken::create();
  beginStart(token);
  std::optional<ActionOutcome> outcome;
  try {
    const QString mapId = map.overview.mapId;
    if (action == ExistingMapAction::reanalyse) {
      // Gets just the map id and the token; the dialog's lens, depth and language are not passed
      // on.
      QCoro::Task<ActionOutcome> again = services_.actions->analyseAgain(mapId, token);
      outcome = co_await std::move(again);
    } else {
      QCoro::Task<ActionOutcome> another =
          services_.actions->analyseAnotherLens(mapId, lens, token, fields_.mapLanguage, limitsForDepth(fields_.depth, lens));
      outcome = co_await std::move(another);
    }
  } catch (...) {
    if (self) endStart(token, std::nullopt);
    throw;
  }
  if (!self) co_return;
  // The outcome is set here: both branches assign it, and an exception has already left the
  // method.
  const ActionRefused* refused = refusalOf(*outcome);
  endStart(token, refused ? std::optional(refused->message) : std::nullopt);
  // A refusal keeps the dialog's map closed and shows its message instead.
  if (!refused && shown_) openMap(map);
}

void AnalyseProjectDialogState::openMap(const FolderMapEntry& map) {
  if (services_.openMap) services_.openMap(map.overview.mapId, map.title);
}

} // namespace corvane
