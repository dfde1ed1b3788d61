#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/runs/actions/action_outcome.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace corvane {

class AnalysisRunEngine;
class AppDatabase;
class CurrentAnalysis;

namespace start_text {
inline const QString modelInUse = QStringLiteral("The model is in use.");
} // namespace start_text

// The model taken as the analysis job of the map, labelled with the project's name; or, while
// another job holds it, the refusal naming that job and what the user wanted to do (`action`).
std::variant<AiJobLease, ActionRefused> takeAnalysisModel(AiJobRegistry& jobs, const QString& mapId, const QString& projectName,
                                                          const QString& action);

// The map language a run records: only one that gives the prompts a language line (not English,
// and a well-formed name); none otherwise.
std::optional<QString> runLanguage(const std::optional<QString>& mapLanguage);

// The title the screens show for a started run: the map's, or `fallback` when its row cannot be
// read (the run is going by then; only the title is at stake).
QString startedTitle(AppDatabase& database, const QString& mapId, const QString& fallback);

// What a start that failed part-way leaves behind is let go: the engine, when one was built, is
// closed (which gives the model back) and no longer held; the failure is logged with `logLine`.
void abandonStart(CurrentAnalysis& current, const std::shared_ptr<AnalysisRunEngine>& engine, const QString& logLine,
                  const std::exception_ptr& failure);

} // namespace corvane
