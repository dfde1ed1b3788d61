/*
 * Works out whether a run may start as a chain in which each step feeds the next: the runtime's
 * answer about the model gives the effective settings, these give the model check, and the check
 * gives the project that is then prepared. The first step that fails ends the coroutine with a
 * sentence, so a ReadyProject is reached only when all of them passed.
 */
#include "analysis/engine/project/project_readiness.h"

#include "ai/providers/limits/model_limit_key.h"
#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/project/analysis_model_check.h"
#include "analysis/engine/setup/analysis_model_row.h"
#include "analysis/engine/setup/analysis_models.h"
#include "analysis/engine/setup/runtime_model_check.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"

namespace corvane {

bool isFolderOnThisComputer(const ProjectFileSystem& fileSystem, const QString& path, const QString& failureLog) {
  try {
    return fileSystem.kind(path) == FsKind::directory;
  } catch (...) {
    Log::debug(failureLog, LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  return false;
}

QCoro::Task<ProjectReadiness> readyProjectForRun(ProjectReadinessServices services, AiSettings settings, QString model,
                                                 AnalysisLens lens, QString folder, std::shared_ptr<CancelToken> stop,
                                                 QString fallback) {
  // A null token never counts as stopped. Capturing by reference holds across the waits because
  // the parameter lives in the coroutine frame.
  const auto stopped = [&stop] { return stop && stop->isCancelled(); };
  const QString baseUrl = effectiveBaseUrl(settings);
  QCoro::Task<AnalysisModelPresence> probing = runtimeModelCheck(*services.runtimeDrivers, settings.providerId, baseUrl, model);
  const AnalysisModelPresence presence = co_await probing;
  // Tested before the presence is read, so a stop gives the fallback whatever the probe found.
  if (stopped()) co_return fallback;
  const AnalysisModelRowState status = analysisModelStatus(settings, presence, std::nullopt, std::nullopt);
  if (status.problem || status.effectiveSettings.model.isEmpty()) co_return status.detail.value_or(fallback);
  // The limit key, the check and the returned project all use these settings, so the run gets what
  // was checked.
  const AiSettings runSettings = status.effectiveSettings;

  // Calling an empty std::function would throw, so a missing look-up counts as nothing learned.
  const std::optional<ContextLimit> learned =
      services.learnedLimit ? services.learnedLimit(modelLimitKey(baseUrl, runSettings.model, runSettings.providerId)) : std::nullopt;
  const AnalysisModelCheck check = checkAnalysisModel(services.fileSystem, learned, lens, folder, runSettings);
  if (!check.ready()) co_return check.refusal.value_or(fallback);

  QCoro::Task<ProjectPrepareOutcome> preparing = check.project->prepare(stop);
  const ProjectPrepareOutcome prepared = co_await preparing;
  if (stopped()) co_return fallback;
  if (!prepared.ready()) co_return preparationFailureText(*prepared.refusal);
  co_return ReadyProject{check.project, runSettings};
}

} // namespace corvane
