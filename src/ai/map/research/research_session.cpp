/*
 * Runs the research on one node: asks a model, cleans the reply and saves it as the node's note.
 * ask() takes the model lease and starts runResearch(), which tries the agent with tools first and
 * otherwise looks up papers and streams a plain answer. Both ways end in finish(), which holds the
 * reply for review or saves it. The steps share state_ and announce it through signals. Each run
 * has its own cancel token, and after a wait a run checks that token and the session before it
 * writes to the state again.
 */
#include "ai/map/research/research_session.h"

#include "ai/map/apply/ai_contribution_rows.h"
#include "ai/map/apply/edit_vocabulary.h"
#include "ai/map/apply/settled_steps.h"
#include "ai/map/grounding/grounding_queries.h"
#include "ai/map/prompts/tool_progress_label.h"
#include "ai/map/research/note_cleaning.h"
#include "ai/map/research/research_note_html.h"
#include "ai/map/research/research_prompts.h"
#include "ai/map/research/research_texts.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/failure_text.h"
#include "ai/providers/jobs/ai_job_registry.h"
#include "ai/providers/reply_text.h"
#include "app/log/log.h"
#include "articles/grounding/citation_check.h"
#include "model/commands/set_node_note_command.h"
#include "model/commands/undo_histories.h"
#include "settings/ai_settings_source.h"

#include <QPointer>
#include <QUuid>

namespace corvane {

namespace {

const QString kLoadingSettings = QStringLiteral("Loading settings, please wait...");
const QString kNotConfigured = QStringLiteral("AI not configured — open Settings.");
// A reply longer than any note is read no further: what arrived is kept.
constexpr qsizetype kResearchReplyLimit = 200'000;

QString modelNameOf(const QString& model) {
  const QString trimmed = model.trimmed();
  return trimmed.isEmpty() ? QStringLiteral("unknown") : trimmed;
}

QSet<QString> idsOf(const QList<PaperSource>& papers) {
  QSet<QString> ids;
  for (const PaperSource& paper : papers) ids.insert(paper.arxivId);
  return ids;
}

} // namespace

// A node that already has a note opens with it shown as text, and the first ask() then ends in
// review instead of replacing it.
ResearchSession::ResearchSession(ResearchServices services, MapNode node, QList<MapNode> sheetNodes, QObject* parent)
    : QObject(parent), services_(std::move(services)), node_(std::move(node)), sheetNodes_(std::move(sheetNodes)) {
  state_.question = researchQuestionFor(node_);
  state_.openingNoteHtml = node_.noteHtml.value_or(QString());
  if (!state_.openingNoteHtml.trimmed().isEmpty()) {
    state_.reply = researchNoteText(state_.openingNoteHtml);
    state_.showingExisting = true;
  }
  // The banner follows who holds the model; Ask follows the settings.
  connect(services_.ai.settings, &AiSettingsSource::changed, this, &ResearchSession::changed);
  connect(services_.ai.jobs, &AiJobRegistry::currentChanged, this, &ResearchSession::changed);
}

ResearchSession::~ResearchSession() {
  // A running coroutine shares the token, so it can still see the cancellation once the session is
  // gone.
  if (cancel_) cancel_->cancel(QString(kResearchPanelClosed));
}

std::optional<AiJobBlocker> ResearchSession::blocker() const {
  return modelBusyNotice(services_.ai.jobs->current(), AiActivityKind::research, QStringLiteral("ask"));
}

const AiSettings& ResearchSession::settings() const { return services_.ai.settings->value(); }

void ResearchSession::dispose() {
  // Set for good: ask() and lookUpEarly() return at once from now on, and a run in progress no
  // longer counts as the panel's own.
  disposed_ = true;
  if (cancel_) cancel_->cancel(QString(kResearchPanelClosed));
}

QCoro::Task<> ResearchSession::lookUpEarly() {
  const auto look = services_.ai.lookUpEarly;
  if (!look || disposed_) co_return;
  // Uses the same queries and focus as the lookup in runResearch(); the result is not used here.
  QCoro::Task<> looking = look(nodeGroundingQueries(node_, sheetNodes_), GroundingFocus{std::nullopt, state_.question.trimmed()});
  co_await std::move(looking);
}

QCoro::Task<> ResearchSession::ask() {
  const QString question = state_.question.trimmed();
  if (disposed_ || question.isEmpty() || state_.busy || state_.preparing || state_.saving) co_return;
  // Worked out before the run starts, because runResearch() clears showingExisting and saved.
  const bool reviewFirst = state_.showingExisting || state_.saved || !state_.openingNoteHtml.trimmed().isEmpty();
  // A copy, so a settings change during the run does not reach it.
  const AiSettings settings = services_.ai.settings->value();
  if (!settings.loaded) {
    emit message(kLoadingSettings);
    co_return;
  }
  if (!isConfigured(settings)) {
    emit message(kNotConfigured);
    co_return;
  }
  AiJobAcquireResult acquired =
      services_.ai.jobs->acquire(AiActivityKind::research, node_.mapId, node_.text, std::optional(node_.id));
  // The banner names who holds the model; Ask is offered again once it is free.
  if (std::holds_alternative<AiJobBusy>(acquired)) co_return;
  AiJobLease lease = std::move(std::get<AiJobGranted>(acquired).lease);
  QCoro::Task<> running = runResearch(question, settings, reviewFirst);
  co_await std::move(running);
  // Touches only the lease in this coroutine's frame and no member, as the session may be gone by
  // now.
  lease.release();
}

std::shared_ptr<CancelToken> ResearchSession::restart() {
  // Cancels the run before, if there was one. The new token also serves as the run's identity: a
  // run whose token is no longer cancel_ has been replaced.
  if (cancel_) cancel_->cancel(QString(kResearchRestart));
  cancel_ = CancelToken::create();
  return cancel_;
}

void ResearchSession::setReply(const QString& text) {
  state_.reply = text;
  // A listener that clears on the reset and appends each delta ends up with the same text as
  // state_.reply; for an empty text the reset alone is enough.
  emit replyReset();
  if (!text.isEmpty()) emit replyDelta(text);
}

void ResearchSession::showFailure(std::exception_ptr failure, const std::shared_ptr<CancelToken>& cancel,
                                  const AiSettings& settings) {
  state_.busy = false;
  state_.review = false;
  state_.preparing = false;
  state_.toolStatus.reset();
  // A cancelled request may end in an exception too; it is shown as stopped, not as a model error.
  if (cancel->isCancelled()) {
    state_.error = researchStoppedMessage();
    state_.detail.reset();
  } else {
    const FailureText failureText = describeModelError(failure, settings.baseUrl, settings.providerId);
    state_.error = failureText.message;
    state_.detail = failureText.detail;
  }
  emit changed();
}

// The parameters are taken by value because the coroutine uses them after its waits, when a
// caller's references might no longer hold.
QCoro::Task<> ResearchSession::runResearch(QString question, AiSettings settings, bool reviewFirst) {
  const QPointer<ResearchSession> self(this);
  const std::shared_ptr<CancelToken> cancel = restart();
  // This run is still the panel's own (not closed, not replaced by a newer one)...
  const auto ours = [self, cancel] { return self && !self->disposed_ && self->cancel_ == cancel; };
  // ...and not stopped either.
  const auto live = [ours, cancel] { return ours() && !cancel->isCancelled(); };
  const QString modelName = modelNameOf(settings.model);
  const ResearchPrompts prompts = buildResearchToolPrompt(sheetNodes_, node_, question);
  const ArticleAgentRun agent = services_.ai.articleAgent;
  const auto groundQuestion = services_.ai.groundQuestion;
  // Copied so that the steps after a wait read nothing from the session that it could have taken
  // with it.
  const MapNode node = node_;
  const QList<MapNode> sheetNodes = sheetNodes_;

  // Busy at once, so Stop is there while the tools run.
  state_.busy = true;
  // Stays set until the agent has answered or, without its answer, until the paper lookup is over.
  state_.preparing = true;
  state_.modelName = modelName;
  state_.startedAt = QDateTime::currentDateTimeUtc();
  state_.error.reset();
  state_.detail.reset();
  state_.toolStatus.reset();
  state_.saved = false;
  state_.review = false;
  state_.showingExisting = false;
  setReply(QString());
  emit changed();

  std::optional<ArticleAgentOutcome> outcome;
  if (agent) {
    try {
      // Holds the guarded pointer and the token, so an event that comes after a stop, a close or a
      // newer run is dropped.
      const AgentEventListener onEvent = [self, live](const AgentEvent& event) {
        if (!live()) return;
        switch (event.kind) {
          case AgentEvent::Kind::toolStarted:
            self->state_.toolStatus = toolProgressLabel(event.text);
            emit self->changed();
            break;
          case AgentEvent::Kind::turnStarted:
            // Text streamed in an earlier turn is cleared, so it does not run into this turn's
            // text.
            if (!self->state_.reply.isEmpty()) self->setReply(QString());
            break;
          case AgentEvent::Kind::textArrived:
            self->state_.reply += event.text;
            emit self->replyDelta(event.text);
            break;
          default: break;
        }
      };
      QList<ChatMessage> messages{ChatMessage::user(prompts.user)};
      QCoro::Task<std::optional<ArticleAgentOutcome>> running = agent(prompts.system, std::move(messages), settings, cancel, true, onEvent);
      outcome = co_await std::move(running);
    } catch (...) {
      // A stopped run still counts as the panel's own and gets its stopped message; a closed or
      // replaced one must not write to the state.
      if (!ours()) co_return;
      self->showFailure(std::current_exception(), cancel, settings);
      co_return;
    }
  }
  if (!live()) {
    // stop() leaves preparing set, so ask() refuses a new run until this one has come back from
    // the agent.
    if (self) self->state_.preparing = false;
    co_return;
  }
  ResearchState* state = &self->state_;
  // Without an agent, without an outcome or with a reason for being unavailable, the run goes on
  // below without tools.
  if (outcome && !outcome->unavailableReason) {
    state->preparing = false;
    state->toolStatus.reset();
    state->systemPrompt = prompts.system;
    state->userPrompt = prompts.user;
    state->modelName = modelName;
    state->sources = outcome->papers;
    state->answeredWithoutArticleData = false;
    self->setReply(outcome->answer);
    // A citation may name a paper the tools fetched as well as one listed among the sources.
    QCoro::Task<> finishing = self->finish(reviewFirst, outcome->fetchedIds + idsOf(outcome->papers));
    co_await std::move(finishing);
    co_return;
  }
  state->toolStatus.reset();
  // An outcome that gets this far carries a reason for being unavailable.
  state->answeredWithoutArticleData = outcome.has_value();
  // What a tool run streamed before it gave up is no part of the reply.
  self->setReply(QString());
  emit self->changed();

  std::optional<GroundingResult> grounded;
  if (groundQuestion) {
    try {
      QCoro::Task<std::optional<GroundingResult>> looking =
          groundQuestion(nodeGroundingQueries(node, sheetNodes), GroundingFocus{std::nullopt, question});
      grounded = co_await std::move(looking);
    } catch (...) {
      // A failed lookup does not end the run: the question is still asked, without papers.
      Log::warn(QStringLiteral("[research] the grounding lookup failed"),
                {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    }
  }
  // Cleared before the check for a stop, so that a stopped run also lets ask() start again.
  if (self) self->state_.preparing = false;
  if (!live()) co_return;
  state = &self->state_;
  const std::optional<QString> block = grounded ? grounded->block : std::nullopt;
  state->systemPrompt = researchNoteInstructions();
  state->userPrompt = researchUserPrompt(node, sheetNodes, block, question);
  state->startedAt = QDateTime::currentDateTimeUtc();
  state->modelName = modelName;
  state->sources = grounded ? grounded->papers : QList<PaperSource>();
  // Also set when a lookup came back without a block; if no lookup gave a result, the earlier
  // value stays.
  state->answeredWithoutArticleData = state->answeredWithoutArticleData || (grounded && !block);
  emit self->changed();

  QList<RequestMessage> messages{ChatMessage::system(state->systemPrompt, QStringLiteral("sys-research")),
                                 ChatMessage::user(state->userPrompt)};
  // An empty set turns off both the citation check below and the citation clean-up in finish().
  const QSet<QString> allowedIds = idsOf(state->sources);
  std::exception_ptr failure;
  try {
    QCoro::Task<bool> streaming = self->streamInto(cancel, messages);
    const bool whole = co_await std::move(streaming);
    // Nothing to tidy here: stop() has already set the state the screen shows.
    if (!whole || !live()) co_return;
    if (!allowedIds.isEmpty() && citesNoneOf(self->state_.reply, allowedIds)) {
      Log::debug(QStringLiteral("[research] the note cited none of the given papers; asking once more"));
      // The first reply goes back to the model with the request to cite. This happens once; the
      // second reply is taken even if it cites none of the papers either.
      messages << ChatMessage::assistant(self->state_.reply) << ChatMessage::user(researchCitationRetryRequest());
      // Besides clearing the screen, this lets the length limit in streamInto() count from zero
      // again.
      self->setReply(QString());
      QCoro::Task<bool> again = self->streamInto(cancel, messages);
      const bool wholeAgain = co_await std::move(again);
      if (!wholeAgain || !live()) co_return;
    }
    QCoro::Task<> finishing = self->finish(reviewFirst, allowedIds);
    co_await std::move(finishing);
  } catch (...) {
    failure = std::current_exception();
  }
  // ours() also makes sure that the session still exists, so self can be used.
  if (failure && ours()) self->showFailure(failure, cancel, settings);
}

// Appends the streamed text to state_.reply. Gives false when the run was stopped or the session
// closed, true when the stream ended or the limit was reached; a failure of the stream passes to
// the caller as an exception.
QCoro::Task<bool> ResearchSession::streamInto(std::shared_ptr<CancelToken> cancel, QList<RequestMessage> messages) {
  const QPointer<ResearchSession> self(this);
  const std::shared_ptr<AiClient> client = services_.ai.client();
  // Moves this coroutine's own copy; the caller's list stays whole for a second request.
  auto deltas = client->streamText(cancel, AiFeature::research, std::move(messages));
  for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) {
    // Leaving the loop drops the stream, which closes the connection.
    if (!self || self->disposed_ || cancel->isCancelled()) co_return false;
    QString text = (*it).text;
    if (text.isEmpty()) continue;
    // With 199,990 characters in the reply there is room for 10: a delta of 25 is cut to 10 and
    // reading ends. A delta of exactly 10 ends it as well.
    const qsizetype room = kResearchReplyLimit - self->state_.reply.size();
    const bool full = text.size() >= room;
    if (full) text.truncate(room);
    self->state_.reply += text;
    emit self->replyDelta(text);
    if (full) {
      Log::warn(QStringLiteral("[research] the reply reached the limit; keeping what arrived"),
                {CharCountLogField(QStringLiteral("reply"), self->state_.reply)});
      break;
    }
  }
  co_return true;
}

// Works on members without a guard, so the caller checks that the run is live right before. The
// cleaned note replaces the raw text that was streamed.
QCoro::Task<> ResearchSession::finish(bool reviewFirst, QSet<QString> allowedIds) {
  QString note = cleanNoteText(stripReasoningTags(state_.reply));
  if (!allowedIds.isEmpty()) note = normalizeArxivCitations(note, allowedIds);
  setReply(note);
  if (reviewFirst) {
    state_.busy = false;
    state_.review = true;
    emit changed();
    co_return;
  }
  // busy stays set here; saveResearchNote() clears it on each of its ways out while the session
  // exists, except when a save is already running.
  QCoro::Task<> saving = saveResearchNote();
  co_await std::move(saving);
}

void ResearchSession::stop() {
  // The run ends later, when it next checks its token; the state is set right away so the screen
  // need not wait. A save already under way is not halted.
  if (cancel_) cancel_->cancel(QString(kResearchStoppedByUser));
  state_.busy = false;
  state_.review = false;
  state_.toolStatus.reset();
  state_.error = researchStoppedMessage();
  state_.detail.reset();
  emit changed();
}

void ResearchSession::keepExisting() {
  state_.reply = researchNoteText(state_.openingNoteHtml);
  state_.review = false;
  // With this set, the next ask() ends in review again, so the note is not replaced unseen.
  state_.showingExisting = true;
  state_.saved = false;
  emit replyReset();
  emit changed();
}

QCoro::Task<> ResearchSession::saveResearchNote() {
  if (state_.saving) co_return;
  const QPointer<ResearchSession> self(this);
  // A blank reply is reported as an error and the stored note stays as it was.
  if (state_.reply.trimmed().isEmpty()) {
    state_.busy = false;
    state_.error = researchEmptyReplyMessage();
    emit changed();
    co_return;
  }
  // node_ is the copy from when the session was made, so the node is looked up again; without a
  // lookup function it counts as gone.
  const std::optional<ResearchNoteTarget> target = services_.freshTarget ? services_.freshTarget(node_.id) : std::nullopt;
  if (!target) {
    state_.busy = false;
    emit changed();
    emit message(researchNodeGoneMessage());
    co_return;
  }
  const QString html = researchNoteHtml(state_.reply, state_.sources);
  // Kept in a local, like the row below, because both are needed after a wait that the session may
  // not outlive.
  UndoHistories* histories = services_.histories;
  const QString mapId = target->node.mapId;
  schema::AiContributionsCompanion row;
  row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  row.nodeId = target->node.id;
  row.mapId = mapId;
  row.contributionType = QStringLiteral("note");
  row.modelName = modelNameOf(state_.modelName.trimmed().isEmpty() ? settings().model : state_.modelName);
  row.contentPreview = std::optional<QString>(contributionPreview(researchNoteText(html)));
  state_.saving = true;
  emit changed();

  // The command is built from the node as it stands now: its undo gives back the note this save
  // replaced, so two saves undo one at a time.
  auto command = std::make_shared<SetNodeNoteCommand>(histories->database(), target->node, std::optional<QString>(html),
                                                      target->resize);
  QCoro::Task<bool> pushing = pushAndSettle(histories->history(mapId), command);
  const bool saved = co_await std::move(pushing);
  // From here on the save completes whether or not the panel is still there.
  if (saved) {
    // The contribution row is written only once the note is in; if writing it fails, the note
    // stays and a warning is logged.
    row.addedAt = QDateTime::currentDateTimeUtc();
    AppDatabase* database = &histories->database();
    QCoro::Task<bool> writing = runAndSettle(histories->queue(mapId), [database, row] { saveAiContribution(*database, row); });
    const bool written = co_await std::move(writing);
    if (written)
      Log::write(QStringLiteral("[research] note saved"), {CharCountLogField(QStringLiteral("note"), html)});
    else
      Log::warn(QStringLiteral("[research] the note's contribution row could not be written"));
  }
  if (!self) co_return;
  ResearchState& state = self->state_;
  state.saving = false;
  state.busy = false;
  // After a failed save the reply and the review flag are left as they were.
  if (saved) {
    // The saved note is now the one keepExisting() goes back to, and it makes the next ask() end
    // in review.
    state.openingNoteHtml = html;
    state.saved = true;
    state.review = false;
    state.showingExisting = false;
  }
  emit self->changed();
}

} // namespace corvane
