/*
 * Runs an engine's session at most once and gives the same outcome to whoever asks for it. The
 * first call stores a shared outcome on the engine, and that call and later ones then wait on it.
 * The session awaits the engine, records the model's pace from the requests made, and only then
 * returns the outcome or rethrows the failure.
 */
#include "analysis/engine/run/analysis_session.h"

#include "analysis/engine/run/pace_store.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"

#include <utility>

namespace corvane {

namespace {

QCoro::Task<> recordPace(const AnalysisRunEngine& engine, TrackedSettings& settings, const AiSettings& ai) {
  try {
    // A throw stays in here, so a pace that cannot be stored does not replace the outcome or the
    // failure of the run itself.
    PaceStore store(settings);
    QCoro::Task<std::optional<PaceRecord>> recording = store.record(engine.requestStats(), ai.model, ai.providerId);
    co_await recording;
  } catch (...) {
    Log::error(QStringLiteral("[analysis] the pace was not recorded"), LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

QCoro::Task<RunOutcome> sessionWithPace(std::shared_ptr<AnalysisRunEngine> engine, TrackedSettings& settings, AiSettings ai) {
  std::optional<RunOutcome> outcome;
  // Kept outside the handler because a coroutine may not await inside a catch block, and the pace
  // is recorded after a failed run too.
  std::exception_ptr failure;
  try {
    QCoro::Task<RunOutcome> running = engine->start();
    outcome = co_await running;
  } catch (...) {
    failure = std::current_exception();
    Log::error(QStringLiteral("[analysis] the run ended with an error"), LogFields{ErrorLogField(QStringLiteral("err"), failure)});
  }
  QCoro::Task<> recording = recordPace(*engine, settings, ai);
  co_await recording;
  if (failure) std::rethrow_exception(failure);
  RunOutcome ended = std::move(*outcome);
  co_return ended;
}

} // namespace

QCoro::Task<RunOutcome> runAnalysisSession(std::shared_ptr<AnalysisRunEngine> engine, TrackedSettings& settings, AiSettings ai) {
  if (!engine->sharedSession()) engine->shareSession(SharedOutcome<RunOutcome>::of(sessionWithPace(engine, settings, std::move(ai))));
  // A copy held by this coroutine, so the wait does not depend on a reference into the engine.
  const SharedOutcome<RunOutcome> session = *engine->sharedSession();
  QCoro::Task<std::optional<RunOutcome>> waiting = session.wait();
  std::optional<RunOutcome> outcome = co_await waiting;
  RunOutcome ended = std::move(*outcome);
  co_return ended;
}

void closeAnalysisEngine(HeldAnalysisEngine* engine) {
  // Null is accepted and does nothing. The catch below keeps a failing close from reaching the
  // caller.
  if (!engine || (engine->started() && !engine->ended())) return;
  try {
    engine->close();
  } catch (...) {
    Log::error(QStringLiteral("[analysis] an ended run did not close"), LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

} // namespace corvane
