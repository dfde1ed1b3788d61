/*
 * Joins a built engine to the application in a fixed order: hold it, publish its folder, start its
 * session. Holding comes first, so the engine is already the current one when its session begins.
 */
#include "analysis/runs/actions/run_handover.h"

#include "analysis/runs/actions/analysis_actions.h"

#include <utility>

namespace corvane {

AnalysisEngineSetup actionEngineSetup(AnalysisActions&, RunRequest request, AnalysisLimits limits, AiJobLease lease) {
  AnalysisEngineSetup setup;
  setup.request = std::move(request);
  setup.limits = std::move(limits);
  setup.lease = std::move(lease);
  return setup;
}

void handOverRun(AnalysisActions& actions, const std::shared_ptr<AnalysisRunEngine>& engine, const QString& folder,
                 const AiSettings& settings) {
  actions.holdEngine(engine);
  actions.publishProjectFolder(engine->mapId(), folder);
  actions.startSession(engine, settings);
}

} // namespace corvane
