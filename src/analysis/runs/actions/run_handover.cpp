#include "analysis/runs/actions/run_handover.h"

#include "analysis/engine/run/analysis_session.h"
#include "analysis/engine/run/run_highlight.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/current_analysis.h"
#include "app/log/fire_and_forget.h"
#include "storage/store/maps/map_document_provider.h"

#include <utility>

namespace corvane {

namespace {

QCoro::Task<> runUnwaited(std::shared_ptr<AnalysisRunEngine> engine, TrackedSettings& settings, AiSettings ai) {
  QCoro::Task<RunOutcome> session = runAnalysisSession(std::move(engine), settings, std::move(ai));
  co_await session;
}

} // namespace

AnalysisEngineSetup actionEngineSetup(AnalysisActions& actions, RunRequest request, AnalysisLimits limits, AiJobLease lease) {
  const AnalysisActionServices& services = actions.services();
  AnalysisEngineSetup setup;
  setup.highlight = runHighlight(services.histories->aiChangeMarkers(), request.mapId, request.sheetId);
  setup.request = std::move(request);
  setup.limits = std::move(limits);
  setup.lease = std::move(lease);
  setup.documents = services.documents;
  setup.alive = actions.aliveFlag();
  return setup;
}

void handOverRun(AnalysisActions& actions, const std::shared_ptr<AnalysisRunEngine>& engine, const QString& folder,
                 const AiSettings& settings) {
  CurrentAnalysis& current = *actions.services().current;
  // The engine held before has ended (the model's lease kept any other run off); it is closed
  // while still held, so nothing of it outlives the hand-over.
  if (HeldAnalysisEngine* previous = current.engine()) {
    closeAnalysisEngine(previous);
    current.drop(previous);
  }
  current.take(engine);
  actions.publishProjectFolder(engine->mapId(), folder);
  fireAndForget(runUnwaited(engine, *actions.services().settings, settings));
}

} // namespace corvane
