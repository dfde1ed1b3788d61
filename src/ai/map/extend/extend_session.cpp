/*
 * Drives one extend dialog from start to applied edits and reports progress through signals.
 * start() checks the settings, takes the model's lease and awaits run(), which first tries the
 * article tools and otherwise looks up papers and streams a reply through runEditLoop. Both paths
 * leave their edits in state_, where apply() picks them up and saves them as one batch. Coroutines
 * can outlive the session, so they hold a QPointer and look at it after an await before touching
 * members. Each run also has its own cancel token, which tells its late reports from those of a
 * newer run.
 */
#include "ai/map/extend/extend_session.h"

#include "ai/map/apply/ai_batch_push.h"
#include "ai/map/extend/edit_citations.h"
#include "ai/map/prompts/extend_prompts.h"
#include "ai/map/prompts/extend_wording.h"
#include "ai/map/prompts/tool_progress_label.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/failure_text.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "model/commands/undo_histories.h"
#include "settings/ai_settings_source.h"

#include <QTimer>

namespace corvane {

namespace {

const QString kLoadingSettings = QStringLiteral("Loading settings, please wait...");
const QString kNotConfigured = QStringLiteral("AI not configured — open Settings.");
const QString kNoMatchingNodes = QStringLiteral("No matching nodes found — check node IDs");

} // namespace

// The settings source and job registry are connected right away, so both pointers must be set in
// the services and valid here.
ExtendSession::ExtendSession(ExtendServices services, ExtendTarget target, QObject* parent)
    : QObject(parent), services_(std::move(services)), target_(std::move(target)) {
  // Both can free the way for the start: the stored settings arriving, the model given back.
  connect(services_.ai.settings, &AiSettingsSource::changed, this, [this] {
    autoStartIfReady();
    emit changed();
  });
  connect(services_.ai.jobs, &AiJobRegistry::currentChanged, this, [this] {
    autoStartIfReady();
    emit changed();
  });
}

// Cancelling only signals the run; its coroutine may resume later, finds its QPointer null and
// leaves without touching the session.
ExtendSession::~ExtendSession() {
  if (cancel_) cancel_->cancel(QStringLiteral("user"));
}

std::optional<AiJobBlocker> ExtendSession::blocker() const {
  return modelBusyNotice(services_.ai.jobs->current(), target_.jobKind(), target_.busyAction());
}

void ExtendSession::dispose() {
  // Set before the cancel, so that if the cancel leads to a settings or registry signal, no new
  // run is scheduled.
  disposed_ = true;
  if (cancel_) cancel_->cancel(QStringLiteral("user"));
}

void ExtendSession::autoStartIfReady() {
  if (disposed_ || state_.autoStarted || !services_.ai.settings->value().loaded || blocker()) return;
  // Set when scheduling, not when starting: a second signal in the same event-loop turn then finds
  // it set and does not queue another start.
  state_.autoStarted = true;
  // The session is the timer's context object, so the call is dropped if the session is destroyed
  // first. If it is only disposed, start() checks that itself.
  QTimer::singleShot(0, this, [this] { fireAndForget(start()); });
}

QCoro::Task<> ExtendSession::start() {
  if (disposed_) co_return;
  // A run started by hand counts as the start too: the registry's news of this run's own lease
  // must not start another.
  state_.autoStarted = true;
  const AiSettings settings = services_.ai.settings->value();
  // Checked here too, because a start by hand does not pass through autoStartIfReady().
  if (!settings.loaded) {
    showFailure(kLoadingSettings, QString());
    co_return;
  }
  if (!isConfigured(settings)) {
    showFailure(kNotConfigured, QString());
    co_return;
  }
  const std::optional<QString> nodeId = target_.node ? std::optional(target_.node->id) : std::nullopt;
  AiJobAcquireResult acquired = services_.ai.jobs->acquire(target_.jobKind(), target_.map.id, target_.subject(), nodeId);
  if (std::holds_alternative<AiJobBusy>(acquired)) {
    // The banner shows who holds the model; the start comes again once it is free.
    state_.autoStarted = false;
    state_.message.reset();
    state_.detail.reset();
    state_.reply.clear();
    state_.edits.reset();
    emit changed();
    co_return;
  }
  AiJobLease lease = std::move(std::get<AiJobGranted>(acquired).lease);
  // The lease lives in this coroutine's frame, and after the await no member is used, so the model
  // is given back even when the session was destroyed during the run.
  co_await run(settings);
  lease.release();
}

void ExtendSession::resetForRun() {
  state_.running = true;
  state_.message.reset();
  state_.detail.reset();
  state_.reply.clear();
  state_.edits.reset();
  state_.applying = false;
  state_.attempt = 1;
  state_.startedAt = QDateTime::currentDateTimeUtc();
  // apply() takes the allowed paper ids from this result, so one left over from an earlier run
  // would have the new edits judged by the wrong papers.
  state_.toolResult.reset();
  state_.papers.clear();
  state_.leftOut = 0;
  state_.toolStatus.reset();
  state_.answeredWithoutArticleData = false;
  emit replyReset();
  emit changed();
}

void ExtendSession::showFailure(const QString& message, const QString& detail) {
  state_.running = false;
  state_.toolStatus.reset();
  state_.message = message;
  state_.detail = detail;
  emit changed();
}

// A target of kind node must have its node set, as it is dereferenced here without a check.
QString ExtendSession::promptWith(const ModelFamilyProfile& profile, const std::optional<QString>& papers) const {
  if (target_.kind == ExtendKind::map) return mapExtendPromptFor(profile, {target_.map, papers});
  return nodeExtendPromptFor(profile, {target_.map, *target_.node, target_.nodes, papers});
}

QCoro::Task<> ExtendSession::run(AiSettings settings) {
  const QPointer<ExtendSession> self(this);
  // The older run is cancelled through its own token before the member is replaced; its captured
  // copy stays cancelled, so its remaining callbacks do nothing.
  if (cancel_) cancel_->cancel(QStringLiteral("restart"));
  cancel_ = CancelToken::create();
  const std::shared_ptr<CancelToken> cancel = cancel_;
  // Whatever the run reports once the dialog is gone, or once a newer run took its place, is dropped.
  const auto current = [self, cancel] { return self && !cancel->isCancelled(); };
  resetForRun();

  const std::shared_ptr<AiClient> client = services_.ai.client();
  const ModelFamilyProfile profile = modelProfileFor(client->parts().catalogue, settings);
  const QString userText = target_.kind == ExtendKind::map ? mapExtendUserMessage() : nodeExtendUserMessage();
  // Copied into the coroutine's frame, so that the later awaits work on values that do not depend
  // on the session staying alive.
  const ExtendTarget target = target_;
  const EditLoopClock clock = services_.clock;
  const ExtendGroundingLookup grounding = services_.ai.grounding;

  std::optional<ToolExtendOutcome> tools;
  try {
    const AgentEventListener onEvent = [self, current](const AgentEvent& event) {
      if (!current() || event.kind != AgentEvent::Kind::toolStarted) return;
      self->state_.toolStatus = toolProgressLabel(event.text);
      emit self->changed();
    };
    // The prompt is built without a papers block here, since on this path the papers come from the
    // tools.
    tools = co_await extendWithArticleTools(services_.ai.articleAgent, cancel, promptWith(profile, std::nullopt), onEvent,
                                            settings, profile, userText);
  } catch (...) {
    if (!current()) co_return;
    // An error on the tool path ends the run; it does not fall through to the plain edit loop.
    const FailureText failure = describeModelError(std::current_exception(), settings.baseUrl, settings.providerId);
    self->showFailure(failure.message, failure.detail);
    co_return;
  }
  if (!current()) co_return;
  // There are three cases: a tool result finishes the run here, another outcome goes on to the
  // edit loop and is flagged as answered without article data, and no outcome goes on without the
  // flag.
  if (auto* result = tools ? std::get_if<ToolExtendResult>(&*tools) : nullptr) {
    ExtendState& state = self->state_;
    state.running = false;
    state.toolStatus.reset();
    state.systemPrompt = result->systemPrompt;
    state.userPrompt = userText;
    state.reply = result->answer;
    state.edits = result->kept;
    state.leftOut = result->leftOut;
    state.papers = result->papers;
    // Moved last, because the lines above still copy fields out of the result.
    state.toolResult = std::move(*result);
    emit self->replyReset();
    // The answer is sent as one piece after a reset, so listeners that follow the streamed reply
    // need no separate case for this path.
    emit self->replyDelta(state.reply);
    emit self->changed();
    co_return;
  }
  if (tools) self->state_.answeredWithoutArticleData = true;
  self->state_.toolStatus.reset();
  emit self->changed();

  std::optional<GroundingResult> grounded;
  if (grounding) {
    try {
      grounded = co_await grounding(target, cancel);
    } catch (...) {
      // A failed lookup costs only the papers: grounded stays empty and the run continues without
      // them.
      Log::warn(QStringLiteral("[edits] the grounding lookup failed"),
                {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    }
    if (!current()) co_return;
  }
  std::optional<QString> papersBlock;
  if (grounded) {
    papersBlock = grounded->block;
    if (!papersBlock) self->state_.answeredWithoutArticleData = true;
    self->state_.papers = grounded->papers;
  }
  QSet<QString> paperIds;
  for (const PaperSource& paper : self->state_.papers) paperIds.insert(paper.arxivId);
  std::function<bool(const MapEdits&)> needsPaperRetry;
  // Set only when there are papers, as an empty function makes the loop skip the follow-up
  // request. The ids are captured by copy.
  if (!paperIds.isEmpty()) needsPaperRetry = [paperIds](const MapEdits& edits) { return usesNoGivenPaper(edits, paperIds); };
  const QString systemPrompt = self->promptWith(profile, papersBlock);
  self->state_.systemPrompt = systemPrompt;
  self->state_.userPrompt = userText;
  emit self->changed();

  // The callbacks ask current() and not just the pointer: the session may be alive but already on
  // a newer run, whose reply must not be mixed with pieces of this one.
  EditLoopCallbacks callbacks{
      .onAttempt =
          [self, current](int attempt, int of) {
            if (!current()) return;
            self->state_.attempt = attempt;
            self->state_.of = of;
            emit self->changed();
          },
      .onReset =
          [self, current] {
            if (!current()) return;
            self->state_.reply.clear();
            emit self->replyReset();
          },
      .onDelta =
          [self, current](const QString& text) {
            if (!current()) return;
            self->state_.reply += text;
            emit self->replyDelta(text);
          }};
  const EditLoopResult result = co_await runEditLoop(cancel, target.feature(), std::move(callbacks), client, settings,
                                                     profile, systemPrompt, userText, needsPaperRetry, clock);
  // A cancelled result matches neither branch below, so the state already written by stop() or by
  // a newer run is left alone.
  if (!self) co_return;
  if (const auto* ready = std::get_if<EditsReady>(&result)) {
    self->state_.running = false;
    // Cleaning can drop edits, even all of them; canApply() then stays false although the reply
    // was readable.
    self->state_.edits = paperIds.isEmpty() ? ready->edits : normalizeEditCitations(ready->edits, paperIds);
    emit self->changed();
  } else if (const auto* failed = std::get_if<EditsFailed>(&result)) {
    self->showFailure(failed->message, failed->detail);
  }
}

void ExtendSession::stop() {
  if (cancel_) cancel_->cancel(QStringLiteral("user"));
  // The state is finished here because the cancelled run no longer reports anything itself.
  state_.running = false;
  state_.toolStatus.reset();
  state_.message = QStringLiteral("Stopped.");
  state_.detail.reset();
  emit changed();
}

QCoro::Task<> ExtendSession::apply() {
  // Besides blocking a second apply, this guarantees that the edits dereferenced below are
  // present.
  if (!state_.canApply()) co_return;
  const QPointer<ExtendSession> self(this);
  state_.applying = true;
  emit changed();

  UndoHistories& histories = *services_.histories;
  const QString mapId = target_.map.id;
  const QString sheetId = target_.sheetId;
  // Present only after a tool run; edits from the plain loop are passed on without a set of
  // returned papers.
  const std::optional<QSet<QString>> toolPapers =
      state_.toolResult ? std::optional(state_.toolResult->returnedIds) : std::nullopt;
  MapEditsApplyOptions options;
  if (target_.node) options.focusNodeId = target_.node->id;
  MapEditsApplyResult result = applyMapEdits(histories.database(), *state_.edits, toolPapers, target_.map,
                                             services_.sheetLayout(sheetId), services_.ai.settings->value().model, sheetId,
                                             options);
  // Nothing has been pushed yet at this point, and the edits stay in the state, so the user can
  // apply again.
  if (result.commands.isEmpty()) {
    state_.applying = false;
    emit changed();
    emit nothingApplied(kNoMatchingNodes);
    co_return;
  }
  // The marks and the label read the result, so both are made before it is moved into the push.
  AiBatchMarks marks = aiBatchMarks(sheetId, result);
  const QString label = target_.batchLabel(result.appliedCount);
  std::shared_ptr<AiEditBatch> batch =
      co_await pushAiBatch(histories.database(), histories.queue(mapId), &histories.history(mapId), label, std::move(result));
  if (!batch) {
    Log::warn(QStringLiteral("[apply] the extend batch could not be saved"));
    if (!self) co_return;
    state_.applying = false;
    emit changed();
    emit applyFailed(UndoHistories::writeFailedMessage());
    co_return;
  }
  // The batch is saved by now, so it is marked through the histories and local values even if the
  // dialog closed meanwhile; only the state and the signal after it need the session.
  markAiBatch(histories.aiChangeMarkers(), mapId, batch, std::move(marks));
  Log::write(QStringLiteral("[apply] extend batch applied"), {CountLogField(QStringLiteral("rows"), batch->contributionRowIds().size())});
  if (!self) co_return;
  state_.applying = false;
  emit applied();
}

} // namespace corvane
