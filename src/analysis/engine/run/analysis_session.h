#pragma once

#include "analysis/engine/run/analysis_run_engine.h"
#include "settings/ai_settings.h"
#include "settings/tracked_settings.h"

#include <QCoroTask>

#include <memory>

namespace corvane {

// Runs the engine's session once: a second call waits for the same outcome. A session that
// throws is logged; either way the model's pace is then folded in from the session's requests.
QCoro::Task<RunOutcome> runAnalysisSession(std::shared_ptr<AnalysisRunEngine> engine, TrackedSettings& settings, AiSettings ai);

// Closes an engine whose session never started or has ended; one that runs is left alone.
void closeAnalysisEngine(HeldAnalysisEngine* engine);

} // namespace corvane
