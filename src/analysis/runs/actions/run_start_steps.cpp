#include "analysis/runs/actions/run_start_steps.h"

#include "analysis/engine/requests/analysis_prompts.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/journal/current_analysis.h"
#include "app/log/error_kind.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "storage/store/app_database.h"

namespace corvane {

std::variant<AiJobLease, ActionRefused> takeAnalysisModel(AiJobRegistry& jobs, const QString& mapId, const QString& projectName,
                                                          const QString& action) {
  AiJobAcquireResult acquired = jobs.acquire(AiActivityKind::analysis, mapId, projectName);
  if (const AiJobBusy* busy = std::get_if<AiJobBusy>(&acquired)) {
    const std::optional<AiJobBlocker> notice = modelBusyNotice(busy->blocking, AiActivityKind::analysis, action);
    return ActionRefused{notice ? notice->text : start_text::modelInUse};
  }
  return std::move(std::get<AiJobGranted>(acquired).lease);
}

std::optional<QString> runLanguage(const std::optional<QString>& mapLanguage) {
  if (!mapLanguageInstruction(mapLanguage)) return std::nullopt;
  return mapLanguage;
}

QString startedTitle(AppDatabase& database, const QString& mapId, const QString& fallback) {
  try {
    if (const auto map = database.getMapRow(mapId)) return map->title;
  } catch (...) {
    Log::debug(QStringLiteral("[analysis] the title of an analysed map could not be read"),
               LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  return fallback;
}

void abandonStart(CurrentAnalysis& current, const std::shared_ptr<AnalysisRunEngine>& engine, const QString& logLine,
                  const std::exception_ptr& failure) {
  if (engine) {
    engine->close();
    current.drop(engine.get());
  }
  Log::error(logLine, {}, failure, describeError(failure).stackTrace);
}

} // namespace corvane
