/*
 * Derives what the dialog shows from the fields, the AI settings, the model's presence and pace
 * and the current job, without changing any state. The model row comes first because it decides
 * whether there are usable settings, which the model check, the privacy notice and the Analyse
 * button depend on. Blocking reasons are then gathered in display order, and the button is
 * computed once they are complete.
 */
#include "analysis/runs/setup/analyse_project_dialog_state.h"

#include "ai/providers/jobs/ai_job_registry.h"
#include "ai/providers/provider_catalogue.h"
#include "analysis/engine/setup/analysis_models.h"
#include "analysis/runs/actions/run_limits.h"
#include "analysis/runs/formats/run_estimate.h"
#include "analysis/runs/setup/depth_texts.h"
#include "settings/ai_settings_source.h"

namespace corvane {

namespace {

// The rows that stop before the runtime is asked leave nothing to analyse with.
bool rowHasUsableSettings(const std::optional<AnalysisModelProblem>& problem) {
  // An empty optional differs from each of these values, so a row without a problem counts as
  // usable, as does one with any other problem.
  return problem != AnalysisModelProblem::settingsLoading && problem != AnalysisModelProblem::notConfigured &&
         problem != AnalysisModelProblem::hostedProvider && problem != AnalysisModelProblem::unsupportedProvider;
}

} // namespace

AnalyseProjectDialogView AnalyseProjectDialogState::computeView() const {
  const AnalyseProjectDialogFields& f = fields_;
  AnalyseProjectDialogView view;
  view.folder = f.folder;
  view.lens = f.lens;
  view.depth = f.depth;
  view.mapLanguage = f.mapLanguage;
  view.starting = f.starting;

  // Taken once, so that the row, the check and the endpoint notice all describe the same settings.
  const AiSettings settings = services_.aiSettings->value();
  const std::optional<ModelDownloadStatus> download = analysisModelDownloadOf(settings);
  view.modelRow = analysisModelStatus(settings, modelPresence(), std::nullopt, download);
  if (rowHasUsableSettings(view.modelRow.problem)) view.usableSettings = view.modelRow.effectiveSettings;
  if (view.usableSettings) {
    // Without a chosen folder the check still runs, over an empty path.
    view.check = checkModel(*view.usableSettings, projectFolder().value_or(QString()));
    // A model that is there but gets too small a window shows that on its row.
    if (!view.modelRow.problem && view.check->refusal)
      view.modelRow = analysisModelStatus(settings, modelPresence(), view.check->refusal, download);
  }
  if (services_.jobs) view.blocker = modelBusyNotice(services_.jobs->current(), AiActivityKind::analysis, dialog_text::analyseSubject);

  const FolderScanRefused* refused = f.scanResult ? std::get_if<FolderScanRefused>(&*f.scanResult) : nullptr;
  // At most one folder reason is added. An earlier refusal is ignored while a new read runs, and a
  // folder without a result yet counts as still being read.
  if (!f.folder)
    view.blockingReasons << dialog_text::chooseFolder;
  else if (!f.reading && refused)
    view.blockingReasons << preparationFailureText(refused->reason);
  else if (f.reading || !f.scanResult)
    view.blockingReasons << dialog_text::stillReading;
  // Read after the row may have been recomputed, so a refused window's text is the one that
  // blocks.
  if (view.modelRow.detail) view.blockingReasons << *view.modelRow.detail;
  // Maps not looked up yet and an empty list both leave this false, so neither blocks the start.
  const bool existingMapOpen = f.existingMaps && !f.existingMaps->isEmpty() && !f.separateMapChosen;
  if (existingMapOpen) view.blockingReasons << dialog_text::folderHasMap;

  view.actionBarShown = !f.setupRecord;
  view.analyseEnabled = view.blockingReasons.isEmpty() && !view.blocker && !f.starting && view.usableSettings && view.check &&
                        view.check->ready();
  view.analyseLabel = f.starting ? dialog_text::starting : dialog_text::analyse;
  // Goes away as soon as the token is cancelled, even if `starting` is still set.
  view.stopShown = f.startStop && !f.startStop->isCancelled();

  view.summaryShown = f.folder.has_value();
  if (f.reading || !f.scanResult)
    view.summary = FolderSummaryReading{};
  else if (refused)
    view.summary = *refused;
  else
    view.summary = std::get<FolderScanData>(*f.scanResult);
  // Taken from the kept whole-folder scan, not from `scanResult`, so the list stays while a
  // sub-project's own scan is shown.
  if (f.wholeFolderScan && !f.wholeFolderScan->subprojects.empty()) {
    view.subprojectsShown = true;
    view.subprojects = f.wholeFolderScan->subprojects;
    view.wholeFolderSourceFiles = f.wholeFolderScan->survey.sourceFiles;
  }
  view.subproject = f.subproject;
  if (existingMapOpen) {
    view.existingMapShown = true;
    view.existingMap = f.existingMaps->first();
    // The newest map is shown by itself, so three maps give 2 here; `existingMapOpen` guarantees
    // that the list is not empty.
    view.furtherMaps = int(f.existingMaps->size()) - 1;
  }
  if (view.usableSettings) {
    view.privacyNoticeShown = true;
    view.endpointReach = classifyEndpoint(effectiveBaseUrl(*view.usableSettings));
    view.providerLabel = providerPresetById(view.usableSettings->providerId).label;
  }
  // `data` points into `view.summary` and is null for a running read or a refusal, so those give
  // no estimate.
  if (const FolderScanData* data = std::get_if<FolderScanData>(&view.summary); data && !f.reading) {
    const AnalysisDepth depth = effectiveDepth(f.depth, f.lens);
    const std::optional<PaceRecord>& paceRecord = pace();
    view.estimate = estimateRun(depth, limitsForDepth(depth, f.lens), paceRecord ? std::optional(paceRecord->seconds) : std::nullopt,
                                data->survey.sourceFiles)
                        .sentence;
  }
  view.reasonsShown = !view.blockingReasons.isEmpty() || view.blocker.has_value();
  if (f.startProblem && !f.startProblem->isEmpty()) view.startProblem = f.startProblem;

  view.setupRecord = f.setupRecord;
  if (f.setupRecord) {
    const std::optional<runtimes::ProvisionState> setup =
        services_.runtimeSetup.state ? services_.runtimeSetup.state(f.setupRecord->runtimeId) : std::nullopt;
    // A missing state counts as idle, and idle counts as running: with a record held, Close
    // appears only once the set-up is ready, failed or canceled.
    const runtimes::ProvisionPhase phase = setup ? setup->phase : runtimes::ProvisionPhase::idle;
    const bool running = phase != runtimes::ProvisionPhase::ready && phase != runtimes::ProvisionPhase::failed &&
                         phase != runtimes::ProvisionPhase::canceled;
    view.closeShown = !running;
  }
  view.dismissable = view.closeShown;
  return view;
}

} // namespace corvane
