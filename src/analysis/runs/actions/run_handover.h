#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/run/analysis_run_engine.h"
#include "settings/ai_settings.h"

#include <QString>

#include <memory>

namespace corvane {

class AnalysisActions;

// The set-up every action gives the engine of the run it sets going: the run and its limits, the
// model's lease, the map's highlight of what the run writes, the open map's paced reloads, and the
// service's alive flag, which the screens' callbacks read.
AnalysisEngineSetup actionEngineSetup(AnalysisActions& actions, RunRequest request, AnalysisLimits limits, AiJobLease lease);

// Makes `engine` the application's current analysis in place of the one held before, which is
// closed, tells the map's project folder, and starts the session without waiting for it.
void handOverRun(AnalysisActions& actions, const std::shared_ptr<AnalysisRunEngine>& engine, const QString& folder,
                 const AiSettings& settings);

} // namespace corvane
