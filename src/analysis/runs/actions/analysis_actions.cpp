/*
 * Runs the follow-up work of each map one action at a time and builds and hands over the engines
 * that carry it out. An action passes through runExclusive, which claims the map's slot with a
 * stop token, into runAction, which awaits it and empties the slot again. Engines from makeEngine
 * are placed in the shared CurrentAnalysis by holdEngine, and startSession lets them run detached.
 * The alive flag is shared with engines, callbacks and waiting coroutines, so work that outlasts
 * disposal can notice it. Run look-ups open a journal on the database each time instead of keeping
 * one.
 */
#include "analysis/runs/actions/analysis_actions.h"

#include "analysis/engine/run/analysis_session.h"
#include "analysis/engine/run/run_highlight.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/journal/current_analysis.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "platform/file_picker.h"
#include "storage/store/maps/map_document_provider.h"
#include "storage/store/app_database.h"

#include <utility>

namespace corvane {

// The returned factory keeps references to the database and the histories, so both must outlive
// it.
AnalysisEngineFactory standardEngineFactory(AppDatabase& database, UndoHistories& histories) {
  return [&database, &histories](AnalysisEngineSource source, AnalysisEngineSetup setup) {
    // The queue is fetched first because the next statement moves `setup`, and its map id with it.
    DatabaseWorkQueue& queue = histories.queue(setup.request.mapId);
    return createAnalysisEngine(database, queue, std::move(source), std::move(setup));
  };
}

// The summaries provider reads services_ because the parameter has been moved from by then; this
// relies on services_ being declared before sheetSummaries_.
AnalysisActions::AnalysisActions(AnalysisActionServices services)
    : services_(std::move(services)),
      sheetSummaries_(std::make_unique<SheetRunSummaryProvider>(*services_.database, *services_.current, *services_.runSummaries)) {}

AnalysisActions::~AnalysisActions() { dispose(); }

// Writes through the shared pointer, so every holder of a copy sees the change. The destructor
// calls it too, and a repeat changes nothing.
void AnalysisActions::dispose() { *alive_ = false; }

std::unique_ptr<AnalysisRunEngine> AnalysisActions::makeEngine(AnalysisEngineSource source, AnalysisEngineSetup setup) const {
  // This one overwrites what the caller set, while the highlight, documents and indexer below are
  // filled only when empty.
  setup.alive = alive_;
  if (!setup.highlight && services_.histories)
    setup.highlight = runHighlight(services_.histories->aiChangeMarkers(), setup.request.mapId, setup.request.sheetId);
  if (!setup.documents) setup.documents = services_.documents;
  if (!source.indexer) source.indexer = services_.indexer;
  // The run writes into a sheet an open editor may show: its nodes get the boxes the canvas draws.
  // Once the actions are gone the sheets' measurers may be too.
  if (services_.sheetLayout)
    source.measurer = [layout = services_.sheetLayout, alive = alive_, mapId = setup.request.mapId,
                       sheetId = setup.request.sheetId] { return *alive ? layout(mapId, sheetId) : NodeMeasurer(); };
  if (services_.engineFactory) return services_.engineFactory(std::move(source), std::move(setup));
  // Unlike the injected factory, this path dereferences the histories, so they must be set when no
  // factory is given.
  return standardEngineFactory(*services_.database, *services_.histories)(std::move(source), std::move(setup));
}

void AnalysisActions::holdEngine(std::shared_ptr<HeldAnalysisEngine> engine) {
  CurrentAnalysis& current = *services_.current;
  // Holding the engine that is already held must not close it, hence the pointer comparison. The
  // old engine is closed before it is dropped, as dropping may release the last reference to it.
  if (HeldAnalysisEngine* previous = current.engine(); previous && previous != engine.get()) {
    closeAnalysisEngine(previous);
    current.drop(previous);
  }
  current.take(std::move(engine));
}

void AnalysisActions::startSession(std::shared_ptr<AnalysisRunEngine> engine, AiSettings settings) {
  // The lambda captures nothing: a coroutine's captures live in the lambda object, which is gone
  // after this statement, while parameters are kept in the coroutine frame. The engine pointer in
  // that frame keeps the engine alive, but the tracked settings are a raw pointer and must outlive
  // the session.
  fireAndForget([](std::shared_ptr<AnalysisRunEngine> engine, TrackedSettings* tracked, AiSettings settings) -> QCoro::Task<> {
    QCoro::Task<RunOutcome> session = runAnalysisSession(std::move(engine), *tracked, std::move(settings));
    co_await session;
  }(std::move(engine), services_.settings, std::move(settings)));
}

QCoro::Task<ActionOutcome> AnalysisActions::runExclusive(QString mapId, std::shared_ptr<CancelToken> stop, Action action) {
  // The check and the claim of the slot stay together, with no await between them, so two calls
  // on the UI thread cannot both pass.
  if (stopTokens_.token(mapId)) co_return ActionRefused{action_text::stillGoing};
  // A caller's own token goes into the slot itself, so cancelling it from outside and stopping
  // through the slot act on the same object.
  std::shared_ptr<CancelToken> token = stop ? std::move(stop) : CancelToken::create();
  stopTokens_.set(mapId, token);
  QCoro::Task<ActionOutcome> running = runAction(mapId, token, std::move(action));
  ActionOutcome outcome = co_await running;
  co_return outcome;
}

QCoro::Task<ActionOutcome> AnalysisActions::runAction(QString mapId, std::shared_ptr<CancelToken> token, Action action) {
  // The service may be disposed while the action awaits; it then publishes nothing more.
  const std::shared_ptr<bool> alive = alive_;
  ActionOutcome outcome;
  try {
    // The action is a parameter of this coroutine, so its captures stay alive until the awaited
    // task is done.
    QCoro::Task<ActionOutcome> acting = action(token);
    outcome = co_await acting;
  } catch (...) {
    // Without this a throwing action would leave its token behind, and later actions on the map
    // would be refused as still going.
    if (*alive) emptySlotOf(mapId, token);
    throw;
  }
  // Only a refusal loses its text. An action that did start an analysis keeps that outcome even if
  // its token was cancelled late.
  if (token->isCancelled() && std::holds_alternative<ActionRefused>(outcome)) outcome = ActionRefused{};
  // Tests the local copy of the flag, as the object that owns alive_ may be gone after the await.
  if (*alive) emptySlotOf(mapId, token);
  co_return outcome;
}

void AnalysisActions::emptySlotOf(const QString& mapId, const std::shared_ptr<CancelToken>& token) {
  // Compares token identity, so an action that ends late cannot clear a slot that holds another
  // action's token.
  if (stopTokens_.token(mapId) == token) stopTokens_.clear(mapId);
}

// One engine is held for the whole application, so a session on another map gives false here, as
// does an engine that is held but not yet started.
bool AnalysisActions::isRunning(const QString& mapId) const {
  const HeldAnalysisEngine* engine = services_.current->engine();
  return engine && engine->started() && !engine->ended() && engine->mapId() == mapId;
}

std::optional<AnalysisRun> AnalysisActions::findRun(const QString& mapId, const std::optional<QString>& sheetId) {
  AnalysisJournal journal(*services_.database);
  if (!sheetId) return journal.latestRun(mapId);
  // The first match is taken, so getting the newest run of the sheet rests on the order in which
  // runsOfMap lists them.
  for (AnalysisRun& run : journal.runsOfMap(mapId))
    if (run.sheetId == sheetId) return std::move(run);
  return std::nullopt;
}

void AnalysisActions::refreshBanner(const QString& mapId) {
  if (alive()) services_.runSummaries->invalidate(mapId);
}

void AnalysisActions::dismissBanner(const QString& mapId, const std::optional<QString>& sheetId) {
  try {
    AnalysisJournal journal(*services_.database);
    const std::optional<AnalysisRun> shown = journal.latestRunOfSheet(mapId, sheetId);
    // With no run there is nothing to remember, and the refresh at the end is skipped as well.
    if (!shown) return;
    journal.appendEvents(shown->id, {AnalysisRunEvent{.kind = QStringLiteral("bannerDismissed")}});
  } catch (...) {
    Log::debug(QStringLiteral("[analysis] the banner could not be remembered as dismissed"),
               LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  // Also reached after a logged failure, so the banner is read again from what the journal really
  // holds.
  refreshBanner(mapId);
}

QCoro::Task<std::optional<QString>> AnalysisActions::pickFolder(std::optional<QString> initialFolder) {
  if (!services_.filePicker) co_return std::nullopt;
  QCoro::Task<std::optional<QString>> picking = services_.filePicker->folder(action_text::chooseFolder, initialFolder.value_or(QString()));
  std::optional<QString> picked = co_await picking;
  co_return picked;
}

void AnalysisActions::lookUpProjectFolder(const QString& mapId) {
  // A known folder ends the look-up before the journal is read.
  if (projectFolders_.folder(mapId)) return;
  try {
    const std::optional<AnalysisRun> latest = AnalysisJournal(*services_.database).latestRun(mapId);
    // A folder that a run set meanwhile is newer than what the journal said.
    if (latest && !projectFolders_.folder(mapId)) publishProjectFolder(mapId, latest->rootPath);
  } catch (...) {
    Log::warn(QStringLiteral("[code-analysis] the project folder of a map could not be looked up"),
              LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

void AnalysisActions::publishProjectFolder(const QString& mapId, const QString& folder) {
  if (alive()) projectFolders_.set(mapId, folder);
}

} // namespace corvane
