/*
 * Reads the status from the held engine on each call and keeps no copy, while four signals of the
 * holder are forwarded as one change signal that tells listeners to ask again.
 */
#include "analysis/runs/overview/current_analysis_live_state.h"

#include "analysis/runs/journal/current_analysis.h"

namespace corvane {

CurrentAnalysisLiveState::CurrentAnalysisLiveState(const CurrentAnalysis& current, QObject* parent)
    : AnalysisLiveState(parent), current_(current) {
  for (const auto signal : {&CurrentAnalysis::engineTaken, &CurrentAnalysis::engineDropped, &CurrentAnalysis::heldRunStarted,
                            &CurrentAnalysis::heldRunEnded})
    connect(&current, signal, this, &AnalysisLiveState::changed);
}

AnalysisRunStatus CurrentAnalysisLiveState::status() const {
  const HeldAnalysisEngine* engine = current_.engine();
  if (!engine) return {};
  // A missing sheet id becomes an empty string.
  return {engine->mapId(), engine->sheetId().value_or(QString()), engine->started() && !engine->ended(), engine->closing()};
}

} // namespace corvane
