/*
 * Drives one analysis session on a map, from start() through the walk over its nodes to the index
 * pass that follows. The loop asks for and returns outcomes through hooks set up in the
 * constructor; writeOutcome() puts each on the map, then stamps its evidence, journals it and
 * updates the highlight. After the walk come the stale pass and the note of unexplored nodes, and
 * end() gives back the map, the lease and the tools. One cancel token carries a stop from the
 * panel, the lease, close() or a vanished map. Indexing shares only reference-counted state with
 * the engine, so it may outlast it.
 */
#include "analysis/engine/run/analysis_run_engine.h"

#include "app/log/app_error.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "analysis/runs/journal/run_events.h"
#include "app/log/fire_and_forget.h"
#include "storage/store/maps/map_document_provider.h"
#include "view/canvas/analysis_marks.h"

#include <algorithm>
#include <QPromise>

#include <utility>

namespace corvane {

namespace {

const QString kStopped = QStringLiteral("analysis stopped");
const QString kMapWriteFailed = QStringLiteral("The map could not be updated. What was built so far is kept.");

// What the detached index pass takes with it. The progress and ended callbacks reach into the
// engine, so they are called only after the shared flags have been checked.
struct IndexPassHooks {
  std::function<QCoro::Task<AnalysisIndexResult>(QString, IndexProgress, IndexCancelCheck)> indexMap;
  std::function<void(int, int)> progress;
  std::function<void(AnalysisIndexEnd)> ended;
  std::shared_ptr<bool> alive;
};

// Built outside the coroutine so the captures are plain copies.
IndexCancelCheck passCancelCheck(std::shared_ptr<IndexPassState> state) {
  return [state] { return state->cancelled(); };
}
IndexProgress passProgress(std::shared_ptr<IndexPassState> state, IndexPassHooks hooks) {
  return [state, hooks](int indexed, int total) {
    // The cancel state is tested before the callback, so a skipped pass reports no further
    // progress even if the indexer is still finishing a step.
    if (!state->cancelled() && hooks.progress && *hooks.alive) hooks.progress(indexed, total);
  };
}

// Holds only what outlives the engine: a closed engine hears nothing more of it.
QCoro::Task<> indexPass(std::shared_ptr<IndexPassState> state, IndexPassHooks hooks, QString mapId,
                        std::shared_ptr<QPromise<void>> done) {
  std::optional<AnalysisIndexEnd> end;
  try {
    QCoro::Task<AnalysisIndexResult> indexing = hooks.indexMap(mapId, passProgress(state, hooks), passCancelCheck(state));
    const AnalysisIndexResult result = co_await indexing;
    end = result.end;
  } catch (...) {
    Log::warn(QStringLiteral("[analysis] the index pass of a run failed"),
              LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
    end = AnalysisIndexEnd::failed;
  }
  // Tests closing rather than cancelled: skipping does not set closing, so a skipped pass still
  // reports how it ended, while a closing engine is not called.
  if (!state->closing && hooks.ended && *hooks.alive) hooks.ended(*end);
  // Reached after a failed pass too, because the handler above turns the exception into an end
  // value; whoever waits on the future is released.
  done->finish();
}

} // namespace

// Wires writer, journal, loop, throttle and notifier together; nothing runs until start(). The
// earlier runs are read from setup_, so setup_ has to be declared before earlier_ in the class.
AnalysisRunEngine::AnalysisRunEngine(AppDatabase& database, DatabaseWorkQueue& queue, AnalysisJournal& journal,
                                     AnalysisEngineSetup setup)
    : database_(database), setup_(std::move(setup)), earlier_(setup_.earlierRuns) {
  // A resumed run keeps its first run time. This must come before the writer is made from these
  // settings.
  if (setup_.resume) setup_.writer.runAt = setup_.resume->runAt;
  writer_ = std::make_unique<ExpansionWriter>(database, queue, setup_.writer);
  writer_->setNodeId(setup_.request.rootKey, setup_.writer.rootNodeId);
  // Restores the node ids of the interrupted run so that its keys lead to the nodes already on the
  // map. The root is left out, since its id was set just above from the current settings.
  if (setup_.resume)
    for (auto it = setup_.resume->nodeIdsByKey.cbegin(); it != setup_.resume->nodeIdsByKey.cend(); ++it)
      if (it.key() != setup_.request.rootKey) writer_->setNodeId(it.key(), it.value());
  journalWriter_ = std::make_unique<RunNodeWriter>(
      database, journal, setup_.request.runId, setup_.request.mapId,
      RunNodeWriterHooks{.mapNodeIdOf = [this](const QString& key) -> std::optional<QString> {
                           // An unknown key yields an empty string here, which is passed on as no
                           // id at all.
                           const QString id = writer_->nodeIdsByKey().value(key);
                           return id.isEmpty() ? std::nullopt : std::optional(id);
                         },
                         .stampsOf = [this](const QString& key) { return stamps_.value(key); },
                         .onMapGone = [this] { markMapGone(); }});
  RunLoopHooks hooks;
  // Through the engine, which keeps every request's statistics for the pace.
  if (setup_.ask)
    hooks.request = [this](ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString digest, QSet<QString> known) {
      return askCounted(std::move(target), std::move(stop), std::move(digest), std::move(known));
    };
  if (setup_.digest)
    hooks.digest = [this](ExpansionTarget target, std::shared_ptr<CancelToken> stop) {
      return digestCounted(std::move(target), std::move(stop));
    };
  hooks.sourceFilesByFolder = setup_.sourceFilesByFolder;
  hooks.writeOutcome = [this](NodeOutcome outcome) { return writeOutcome(std::move(outcome)); };
  hooks.isStillOnMap = [this](const QString& key) { return writer_->isStillOnMap(key); };
  // Without earlier answers, or when everything is asked again, every node is asked.
  if (!earlier_.isEmpty() && !setup_.everything && setup_.stamper)
    hooks.findReuse = [this](const ExpansionTarget& target) { return findReuse(target); };
  hooks.onRecorded = [this] { return onRunRecorded(); };
  loop_ = std::make_unique<AnalysisRunLoop>(*journalWriter_, setup_.limits, std::move(hooks));
  connect(loop_.get(), &AnalysisRunLoop::eventOccurred, this, &AnalysisRunEngine::runEvent);
  throttle_ = std::make_unique<MapRefreshThrottle>([this] { refreshMap(); }, setup_.makeTimer ? setup_.makeTimer() : makeOneShotTimer());
  notifier_ = std::make_unique<AnalysisProgressNotifier>(
      setup_.writer.projectName, setup_.request.modelId,
      AnalysisProgressNotifier::Hooks{.stopRun = [this] { stop(); },
                                      .cancelIndexing = [this] { skipIndexing(); },
                                      .failureMessage = [this](const RunOutcome& outcome) { return failureMessage(outcome); }});
  // The index pass shows in the progress too; it tells nothing once the engine closes or goes.
  setup_.indexProgress = [this, told = std::move(setup_.indexProgress)](int indexed, int total) {
    notifier_->indexingProgress(indexed, total);
    if (told) told(indexed, total);
  };
  setup_.indexEnded = [this, told = std::move(setup_.indexEnded)](AnalysisIndexEnd end) {
    // Three cases come out of two flags: a failed end gives failed and not finished, a done end
    // gives finished, and any other end gives neither, which the panel shows as unfinished.
    notifier_->indexingEnded(end == AnalysisIndexEnd::failed, end == AnalysisIndexEnd::done);
    if (told) told(end);
  };
}

// The other constructor works on a reference to the journal, and ownership is taken over
// afterwards. Moving the pointer does not move the journal itself, so that reference stays valid.
AnalysisRunEngine::AnalysisRunEngine(AppDatabase& database, DatabaseWorkQueue& queue, std::unique_ptr<AnalysisJournal> journal,
                                     AnalysisEngineSetup setup)
    : AnalysisRunEngine(database, queue, *journal, std::move(setup)) {
  ownJournal_ = std::move(journal);
}

// An engine dropped in a session (the application closing) leaves no map held, and its index
// pass tells it nothing more.
AnalysisRunEngine::~AnalysisRunEngine() {
  // The flag lives in shared state, so an index pass still running can read it after the engine is
  // gone.
  indexState_->closing = true;
  releaseMap();
}

AnalysedTreeView AnalysisRunEngine::treeView(const ExpansionTarget& target) {
  // A vanished or unloaded map becomes a null tree, so the view is built without one instead of
  // failing.
  const LoadedMap* map = writer_->mapGone() ? nullptr : writer_->currentMap();
  return analysedTreeViewOf(map ? &map->tree : nullptr, target);
}

// Looks for an earlier answer that can replace asking the model about this target. No match, or no
// map to compare with, means the node is asked as usual.
std::optional<ReuseMatch> AnalysisRunEngine::findReuse(const ExpansionTarget& target) {
  const LoadedMap* map = writer_->currentMap();
  if (!map) {
    if (writer_->mapGone()) markMapGone();
    return std::nullopt;
  }
  std::optional<FoundReuse> found = corvane::findReuse(target.key, map->document, map->tree, earlier_, *setup_.stamper);
  if (!found) return std::nullopt;
  // The children of a reused answer are already on the map. Their ids are registered so that later
  // writes and lookups by key find those nodes.
  for (const auto& [key, nodeId] : found->childNodeIds) writer_->setNodeId(key, nodeId);
  return std::move(found->match);
}

QCoro::Task<void> AnalysisRunEngine::onRunRecorded() {
  // A carried-on run was announced when it first went on record.
  if (!setup_.reanalysis || setup_.resume) co_return;
  // The event is queued before the marks are written and flushed only after that write has
  // succeeded; if it throws, the flush here is not reached.
  writer_->addEvent(reanalysisEvent(earlier_.runIds(), setup_.everything));
  ReservedAttributeChanges marks{{analysis_attribute::runId, setup_.request.runId}, {analysis_attribute::runAt, setup_.writer.runAt}};
  QCoro::Task<void> marking = writer_->writeMarks(setup_.request.rootKey, std::move(marks));
  co_await marking;
  flushJournal();
}

void AnalysisRunEngine::stampEvidence(const QString& key, const QStringList& paths) {
  if (!setup_.stamper) return;
  // Empty stamps are not stored, so a key without any reads as the default value in the journal's
  // hook. A later call with stamps replaces the earlier entry.
  EvidenceStamps stamps = setup_.stamper->stampAll(paths);
  if (!stamps.isEmpty()) stamps_.insert(key, std::move(stamps));
}

void AnalysisRunEngine::stop() {
  // The token is cancelled once, with the first reason given; a repeated stop only flushes the
  // throttle again.
  if (!stop_->isCancelled()) stop_->cancel(kStopped);
  throttle_->flush();
}

// Statistics are added once the request has returned an outcome. A request that throws adds none.
QCoro::Task<ExpansionOutcome> AnalysisRunEngine::askCounted(ExpansionTarget target, std::shared_ptr<CancelToken> stop, QString digest,
                                                            QSet<QString> known) {
  QCoro::Task<ExpansionOutcome> asking = setup_.ask(std::move(target), std::move(stop), std::move(digest), std::move(known));
  ExpansionOutcome outcome = co_await asking;
  requestStats_.append(outcome.stats);
  co_return outcome;
}

QCoro::Task<DigestOutcome> AnalysisRunEngine::digestCounted(ExpansionTarget target, std::shared_ptr<CancelToken> stop) {
  QCoro::Task<DigestOutcome> asking = setup_.digest(std::move(target), std::move(stop));
  DigestOutcome outcome = co_await asking;
  requestStats_.append(outcome.stats);
  co_return outcome;
}

std::optional<QString> AnalysisRunEngine::failureMessage(const RunOutcome& outcome) const {
  // A failed map write outranks the caller's sentence, since the cause then lies with the map and
  // not with the model.
  if (writeFailure_) return kMapWriteFailed;
  return setup_.failureSentence ? setup_.failureSentence(outcome) : std::nullopt;
}

void AnalysisRunEngine::submitNodeCount() {
  const LoadedMap* map = writer_->currentMap();
  if (!map) return;
  const QString& sheet = setup_.request.sheetId;
  // Only nodes on the sheet being analysed count; the document may hold other sheets whose nodes
  // say nothing about this run's growth.
  const auto count = std::count_if(map->document.nodes.cbegin(), map->document.nodes.cend(),
                                   [&](const MapNode& node) { return node.sheetId == sheet; });
  throttle_->update(qsizetype(count));
}

void AnalysisRunEngine::refreshMap() {
  if (setup_.documents) setup_.documents->sendHeldChange(setup_.request.mapId);
}

void AnalysisRunEngine::releaseMap() {
  if (!mapHeld_) return;
  // Cleared before the call, so end() and the destructor can both come here and the map is
  // released once.
  mapHeld_ = false;
  if (setup_.documents) setup_.documents->releaseMap(setup_.request.mapId);
}

void AnalysisRunEngine::journalUnexplored(const RunOutcome& outcome) {
  // The event is about a map that must still exist. Both flags are asked because the writer may
  // know of the loss before the engine does.
  if (outcome.unexplored.isEmpty() || mapGone_ || writer_->mapGone()) return;
  writer_->addEvent(unexploredEvent(outcome.unexplored));
  flushJournal();
}

// May be reached from the journal writer, a reuse lookup or a write; the first call logs and stops
// the run, later ones return.
void AnalysisRunEngine::markMapGone() {
  if (mapGone_) return;
  mapGone_ = true;
  Log::debug(QStringLiteral("[analysis] the map is gone; the run stops"));
  stop();
}

void AnalysisRunEngine::setHighlight(const QSet<QString>& ids) {
  if (!setup_.highlight || !*setup_.alive) return;
  // The highlight is decoration: an exception from it is logged and goes no further, so it cannot
  // end the run or interrupt end().
  try {
    setup_.highlight(ids);
  } catch (...) {
    Log::error(QStringLiteral("[analysis] the highlight could not be set"), LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

void AnalysisRunEngine::flushJournal() {
  // Taking the events empties the writer's batch first. If the append fails, the batch is logged
  // and dropped, and the run goes on with the next one.
  QList<AnalysisRunEvent> events = writer_->takeEvents();
  if (events.isEmpty()) return;
  try {
    journalWriter_->appendEvents(events);
  } catch (...) {
    Log::warn(QStringLiteral("[analysis] the journal of a batch was not written"),
              LogFields{CountLogField(QStringLiteral("entries"), events.size()), ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

QCoro::Task<void> AnalysisRunEngine::writeOutcome(NodeOutcome outcome) {
  // A node's stamps cover its children's files too: a change below it asks it again.
  const QString key = outcome.target.key;
  // Collected before the write, because the outcome is moved into the writer below. Only leaves
  // and expanded nodes cite files; for other kinds the list stays empty and nothing is stamped.
  QStringList cited;
  if (outcome.kind == NodeOutcome::Kind::leaf || outcome.kind == NodeOutcome::Kind::expanded) cited = outcome.node.evidence;
  if (outcome.kind == NodeOutcome::Kind::expanded)
    for (const AnalysisRunNode& child : outcome.children) cited += child.evidence;
  std::exception_ptr failure;
  try {
    QCoro::Task<void> writing = writer_->writeOutcome(std::move(outcome));
    co_await writing;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // What was built so far stays; the run ends failed and the stale pass is skipped.
    if (!writeFailure_) writeFailure_ = errorText(failure);
    // The loop sees the failure as well. The first error stays in writeFailure_, which later
    // selects the message and skips the stale pass.
    std::rethrow_exception(failure);
  }
  // A map deleted during the run is not an error: the run is stopped, and stamping, journalling
  // and highlighting are left out.
  if (writer_->mapGone()) {
    markMapGone();
    co_return;
  }
  if (!cited.isEmpty()) stampEvidence(key, cited);
  flushJournal();
  // Only a write of children is highlighted: an outcome that added nothing leaves what the
  // sheet shows, also markers another AI feature set since.
  if (const QSet<QString> changed = writer_->lastChanged(); !changed.isEmpty()) setHighlight(changed);
  submitNodeCount();
}

QCoro::Task<std::optional<StalePassResult>> AnalysisRunEngine::stalePass(const RunOutcome& outcome) {
  // Each of these leaves the record of the run incomplete, and judging nodes stale on such a basis
  // could mark the wrong ones.
  if (mapGone_ || writeFailure_ || journalWriter_->disabled()) co_return std::nullopt;
  const QSet<QString> touched(outcome.allKeys.cbegin(), outcome.allKeys.cend());
  const QSet<QString> expanded(outcome.expandedKeys.cbegin(), outcome.expandedKeys.cend());
  std::optional<StalePassResult> result;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<StalePassResult>> passing = writer_->stalePass(outcome.complete, touched, expanded);
    result = co_await passing;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A failed pass costs only its result. The outcome of the walk stands, with no stale
    // information in it.
    Log::error(QStringLiteral("[analysis] the stale pass failed"), LogFields{ErrorLogField(QStringLiteral("err"), failure)});
    co_return std::nullopt;
  }
  flushJournal();
  co_return result;
}

QCoro::Task<RunOutcome> AnalysisRunEngine::start() {
  // Refused at the call: a session runs once, and never after a close.
  if (started_ || closing_) throw StateError(QStringLiteral("An analysis run is already in progress."));
  // Set before the session begins, so a second start() from a slot of sessionStarted is already
  // refused.
  started_ = true;
  return session();
}

// Holds the resources of one session around the walk. A failure is kept aside until end() has run
// and is rethrown then, so the index pass starts only after a walk that did not throw.
QCoro::Task<RunOutcome> AnalysisRunEngine::session() {
  // The lease gets a copy of the token and not the engine, so its stop action stays valid even if
  // the engine is gone.
  if (setup_.lease) setup_.lease->setStopAction([token = stop_] { token->cancel(kStopped); });
  // Connected before the walk so that the notifier receives the first event, which sets the start
  // time.
  notifier_->follow(loop_.get(), &AnalysisRunLoop::eventOccurred);
  if (setup_.documents) {
    setup_.documents->holdMap(setup_.request.mapId);
    mapHeld_ = true;
  }
  emit sessionStarted();
  Log::debug(QStringLiteral("[analysis] session started"), LogFields{TextLogField(QStringLiteral("lens"), setup_.request.lens)});
  RunOutcome outcome;
  std::exception_ptr failure;
  try {
    QCoro::Task<RunOutcome> walking = walk();
    outcome = co_await walking;
  } catch (...) {
    failure = std::current_exception();
  }
  // Also after a failure: the map's announcements flow again and the lease is free.
  end();
  if (failure) std::rethrow_exception(failure);
  startIndexPass();
  co_return outcome;
}

QCoro::Task<RunOutcome> AnalysisRunEngine::walk() {
  QCoro::Task<RunOutcome> running = loop_->run(setup_.request, stop_);
  RunOutcome outcome = co_await running;
  // Writes out what the last outcomes queued before the stale pass adds events of its own, so the
  // journal keeps the order of the steps.
  flushJournal();
  QCoro::Task<std::optional<StalePassResult>> passing = stalePass(outcome);
  outcome.stale = co_await passing;
  journalUnexplored(outcome);
  co_return outcome;
}

void AnalysisRunEngine::startIndexPass() {
  // Nothing is indexed when no indexer was given, the map is gone, or the pass was already skipped
  // or the engine closed.
  if (!setup_.indexMap || mapGone_ || indexState_->cancelled()) return;
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  // The future has to be taken before the promise is moved into the detached task.
  indexPass_ = done->future();
  fireAndForget(indexPass(indexState_, {setup_.indexMap, setup_.indexProgress, setup_.indexEnded, setup_.alive},
                          setup_.request.mapId, std::move(done)));
}

// Only sets a flag. The indexer learns of it the next time it calls its cancel check, so a running
// step is not broken off.
void AnalysisRunEngine::skipIndexing() { indexState_->skipped = true; }

// Gives back what the session took, once, whether it is reached from session() or from close().
// The throttle is flushed and closed before the map is released, so no delayed refresh comes after
// that.
void AnalysisRunEngine::end() {
  if (ended_) return;
  ended_ = true;
  throttle_->flush();
  throttle_->close();
  releaseMap();
  setHighlight({});
  if (setup_.lease) setup_.lease->release();
  if (setup_.closeTools) setup_.closeTools();
  Log::debug(QStringLiteral("[analysis] session ended"),
             LogFields{CountLogField(QStringLiteral("batches"), writer_->batches()), FlagLogField(QStringLiteral("mapGone"), mapGone_)});
  emit sessionEnded();
}

// Ends the engine's use from outside. Before a start it goes straight to end(), so sessionEnded
// can be emitted without a sessionStarted. After a finished session it only silences the notifier
// and a running index pass.
void AnalysisRunEngine::close() {
  if (closing_) return;
  closing_ = true;
  notifier_->dispose();
  indexState_->closing = true;
  if (!started_) {
    end();
    return;
  }
  // A running session notices the stop before its next node and ends on its own.
  if (!ended_) stop();
}

} // namespace corvane
