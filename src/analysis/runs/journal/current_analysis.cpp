/*
 * Shares ownership of one engine and relays its session signals as the holder's own. Dropping only
 * disconnects and releases the engine; destroying the holder also closes it.
 */
#include "analysis/runs/journal/current_analysis.h"

#include "app/log/errors.h"

namespace corvane {

CurrentAnalysis::~CurrentAnalysis() {
  if (!engine_) return;
  // Disconnecting comes first, so a sessionEnded emitted during close() is not relayed by a holder
  // under destruction.
  engine_->disconnect(this);
  engine_->close();
}

void CurrentAnalysis::take(std::shared_ptr<HeldAnalysisEngine> engine) {
  // Taking the held engine again does nothing, so its signals are never connected twice.
  if (!engine || engine == engine_) return;
  if (engine_) throw StateError(QStringLiteral("An analysis engine is already held."));
  engine_ = std::move(engine);
  connect(engine_.get(), &HeldAnalysisEngine::sessionStarted, this, &CurrentAnalysis::heldRunStarted);
  connect(engine_.get(), &HeldAnalysisEngine::sessionEnded, this, &CurrentAnalysis::heldRunEnded);
  emit engineTaken();
}

void CurrentAnalysis::drop(const HeldAnalysisEngine* engine) {
  if (!engine_ || engine_.get() != engine) return;
  engine_->disconnect(this);
  engine_.reset();
  // Emitted after the reset, so a directly connected slot already finds engine() null.
  emit engineDropped();
}

bool isRunGoing(const CurrentAnalysis& current, const QString& runId) {
  const HeldAnalysisEngine* engine = current.engine();
  return engine && engine->started() && !engine->ended() && engine->runId() == runId;
}

} // namespace corvane
