#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "settings/ai_settings.h"

#include <QString>

#include <memory>

namespace corvane {

class AnalysisActions;

// The set-up of the run an action sets going: the run, its limits and the model's lease (the
// screens' seams are filled when the actions build the engine).
AnalysisEngineSetup actionEngineSetup(AnalysisActions& actions, RunRequest request, AnalysisLimits limits, AiJobLease lease);

// Makes `engine` the application's current analysis in place of the one held before, which is
// closed, tells the map's project folder, and starts the session without waiting for it.
void handOverRun(AnalysisActions& actions, const std::shared_ptr<AnalysisRunEngine>& engine, const QString& folder,
                 const AiSettings& settings);

} // namespace corvane
