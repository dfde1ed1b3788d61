/*
 * Runs one chat conversation about a map or one of its nodes, one question at a time. A question
 * passes the settings check and the model lease, then runTurn tries the article tools and, if they
 * give way, looks up papers and streams a plain reply. Each step edits the message list through
 * publish, which also tells listeners. A turn ends in a saved reply, a cancel that drops the
 * partial text, or a failure that keeps what had been streamed. Later steps find messages again by
 * id, because the list can change while a turn waits.
 */
#include "ai/map/chat/chat_controller.h"

#include "ai/map/chat/chat_prompts.h"
#include "ai/map/grounding/grounding_queries.h"
#include "ai/map/prompts/model_list_text.h"
#include "ai/map/prompts/tool_progress_label.h"
#include "ai/providers/ai_client.h"
#include "ai/providers/ai_errors.h"
#include "ai/providers/failure_text.h"
#include "ai/providers/limits/model_list.h"
#include "ai/providers/model_profile.h"
#include "ai/providers/provider_catalogue.h"
#include "ai/providers/request_bodies.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "articles/grounding/citation_check.h"
#include "settings/ai_settings_source.h"

#include <QSet>

namespace corvane {

namespace {

const QString kLoadingSettings = QStringLiteral("Loading settings, please wait...");
const QString kNotConfigured = QStringLiteral("API key not configured — open Settings to add one.");
// Characters of one reply (and of its reasoning) read from a stream.
constexpr qsizetype kChatReplyLimit = 1'000'000;

// A subject without a node stands for the chat of the whole map, which is stored under a scope
// with no node id.
ChatScope scopeOf(const ChatSubject& subject) {
  return {subject.mapId, subject.node ? std::optional<QString>(subject.node->id) : std::nullopt};
}

QList<ChatMessage> withoutSystemMessages(const QList<ChatMessage>& messages) {
  QList<ChatMessage> kept;
  for (const ChatMessage& message : messages)
    if (message.role != MessageRole::system) kept << message;
  return kept;
}

// For a node, the queries are built with the subject's own node list, or with the nodes of the map
// when that list is empty.
QList<WeightedText> groundingTexts(const ChatSubject& subject) {
  if (!subject.node) return mapGroundingQueries(subject.map);
  return nodeGroundingQueries(*subject.node, subject.nodes.isEmpty() ? subject.map.nodes : subject.nodes);
}

// Searches from the newest message back, so replies after the last question are passed over;
// nullopt when nothing was asked yet.
std::optional<QString> lastUserText(const QList<ChatMessage>& history) {
  for (qsizetype i = history.size() - 1; i >= 0; --i)
    if (history[i].role == MessageRole::user) return history[i].text;
  return std::nullopt;
}

// Joins the request into one readable text, each message under a heading with its role and a blank
// line between messages. It is kept on the question as its raw prompt.
QString rawPromptOf(const QList<ChatMessage>& request) {
  QStringList parts;
  for (const ChatMessage& message : request) parts << QStringLiteral("### ") + enumName(message.role) + u'\n' + message.text;
  return parts.join(QStringLiteral("\n\n"));
}

} // namespace

// The prefix keeps the two kinds of chat apart even for equal ids: "map:7" and "node:7" are
// different keys.
QString mapChatKey(const QString& mapId) { return QStringLiteral("map:") + mapId; }
QString nodeChatKey(const QString& nodeId) { return QStringLiteral("node:") + nodeId; }

// One turn's inputs and what it gathered so far.
struct ChatController::Turn {
  ChatSubject subject;
  ChatScope scope;
  // The conversation before the question, without system messages. The question itself is in text
  // and is added separately to each request.
  QList<ChatMessage> history;
  AiSettings settings;
  QString text;
  // The question and the reply placeholder in the message list, once there are some.
  std::optional<ExistingPair> existing;
  // What a resend replaced, put back when the turn keeps nothing.
  std::optional<ReplacedChatPair> previous;
  // The turn keeps its own hold on the token, because cancel_ is reset while the turn may still
  // need to ask whether it was cancelled.
  std::shared_ptr<CancelToken> cancel;
  std::shared_ptr<AiClient> client;
  // What the plain reply has received so far. The tool turn writes straight into the message and
  // leaves this empty, and endFailed relies on that to decide whether there is a partial reply to
  // keep.
  QString streamed;
  QString reasoning;
  // A failed model listing does not stop the turn; it is held here and added to the error text
  // only if the turn fails later.
  std::exception_ptr listingError;
  bool inToolTurn = false;
  // Set when the tool turn reported that it was unavailable, so that the plain reply is marked as
  // written without article data.
  bool without = false;
};

ChatController::ChatController(ChatServices services, QString chatKey, QObject* parent)
    : QObject(parent), services_(std::move(services)), chatKey_(std::move(chatKey)) {}

ChatController::~ChatController() = default;

// After dispose the state stays frozen and no signal goes out, so a turn that is still unwinding
// can call this without harm.
void ChatController::publish(ChatState state) {
  if (disposed_) return;
  state_ = std::move(state);
  emit changed();
}

// Edits a copy of the list and publishes it whole. An id that is no longer there changes nothing,
// which is why a message can be deleted while its reply still streams.
void ChatController::updateMessage(const QString& id, const std::function<void(ChatMessage&)>& transform) {
  QList<ChatMessage> messages = state_.messages;
  for (ChatMessage& message : messages)
    if (message.id == id) {
      transform(message);
      publish(state_.copyWith({.messages = std::move(messages), .error = state_.error}));
      return;
    }
}

// Takes the reply placeholder out of the list, or puts back the pair that a resend had replaced.
// The old reply returns only if it has the placeholder's id; a resent question that had no reply
// loses the placeholder and gets its old form back.
void ChatController::discardReply(const QString& assistantId, const std::optional<ReplacedChatPair>& previous) {
  cancel_.reset();
  QList<ChatMessage> messages = state_.messages;
  const bool putBack = previous && previous->reply && previous->reply->id == assistantId;
  // Going from the end, a removal does not shift the entries still to be visited.
  for (qsizetype i = messages.size() - 1; i >= 0; --i) {
    if (messages[i].id == assistantId) {
      if (putBack)
        messages[i] = *previous->reply;
      else
        messages.removeAt(i);
    } else if (previous && messages[i].id == previous->question.id) {
      messages[i] = previous->question;
    }
  }
  publish(state_.copyWith({.messages = std::move(messages), .error = state_.error}));
}

void ChatController::beginTurn() { turnRunning_ = true; }

void ChatController::endTurn() {
  // The flag falls before anyone is woken, so that a waiter or a slot on turnEnded finds the
  // controller free for the next turn.
  turnRunning_ = false;
  cancel_.reset();
  idle_.wakeAll();
  emit turnEnded();
}

QCoro::Task<> ChatController::whenIdle() {
  if (turnRunning_) co_await idle_.wait();
}

// Only sets the token. The running turn notices it at its next check and cleans up itself in
// endCancelled; once the reply is complete cancel_ is empty and a stop does nothing.
void ChatController::stop() {
  if (!cancel_ || cancel_->isCancelled()) return;
  Log::debug(QStringLiteral("[chat] cancelled by user"));
  cancel_->cancel(QStringLiteral("user_cancelled"));
}

// The flag is set before the token, so whatever the cancel wakes already sees a disposed
// controller and leaves the state alone.
void ChatController::dispose() {
  disposed_ = true;
  if (cancel_) cancel_->cancel(QStringLiteral("disposed"));
}

// ---- loading ----

QCoro::Task<> ChatController::loadMapChat(QString mapId) { return load({std::move(mapId), std::nullopt}); }

QCoro::Task<> ChatController::loadNodeChat(QString mapId, QString nodeId) { return load({std::move(mapId), std::move(nodeId)}); }

QCoro::Task<> ChatController::load(ChatScope scope) {
  // A node chat is recognised by its node id alone. A map chat needs the same map and no node id,
  // as a node chat of that map was also loaded with its map id.
  const bool same = loaded_ && (scope.nodeId ? loaded_->nodeId == scope.nodeId : loaded_->mapId == scope.mapId && !loaded_->nodeId);
  if (same || disposed_) co_return;
  // Noted before the read, so a second call for the same scope during the read returns at once.
  loaded_ = scope;
  mapId_ = scope.mapId;
  QList<ChatMessage> messages;
  try {
    QCoro::Task<QList<ChatMessage>> reading = readChat(*services_.histories, scope);
    messages = co_await std::move(reading);
  } catch (...) {
    Log::warn(QStringLiteral("[chat] the stored conversation could not be read"),
              {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    co_return;
  }
  // A question asked while the rows were read stays after them.
  QSet<QString> stored;
  // Ids decide what is new: with stored messages a and b and b and c in memory, the result is a,
  // b, c, and b is taken from storage.
  for (const ChatMessage& message : messages) stored.insert(message.id);
  for (const ChatMessage& message : state_.messages)
    if (!stored.contains(message.id)) messages << message;
  publish(state_.copyWith({.messages = std::move(messages)}));
}

// ---- taking a question ----

std::optional<AiSettings> ChatController::readySettings() {
  // Works on a copy, and the turn carries that copy along, so a change of settings during a reply
  // does not affect the turn in progress.
  const AiSettings settings = services_.settings->value();
  if (!settings.loaded) {
    publish(state_.copyWith({.error = kLoadingSettings}));
    return std::nullopt;
  }
  if (!isConfigured(settings)) {
    publish(state_.copyWith({.error = kNotConfigured}));
    return std::nullopt;
  }
  return settings;
}

// Asks for the right to use the model. When another job holds it, the notice about that job
// becomes the chat's error, or an empty error if there is none to show, and the caller gets no
// lease.
std::optional<AiJobLease> ChatController::acquireModel(const ChatSubject& subject) {
  const QString label = subject.node ? subject.node->text : subject.map.title;
  const std::optional<QString> nodeId = subject.node ? std::optional<QString>(subject.node->id) : std::nullopt;
  AiJobAcquireResult acquired = services_.jobs->acquire(AiActivityKind::chat, subject.mapId, label, nodeId);
  if (auto* granted = std::get_if<AiJobGranted>(&acquired)) return std::move(granted->lease);
  const std::optional<AiJobBlocker> notice = chatBusyNotice(std::get<AiJobBusy>(acquired).blocking);
  publish(state_.copyWith({.error = notice ? notice->text : QString()}));
  return std::nullopt;
}

// Returns true once the question is accepted, not once it is answered. All refusals come before
// beginTurn, so a refused question leaves no turn open and no message in the list; the settings
// and lease checks also publish an error.
bool ChatController::send(QString text, ChatSubject subject) {
  if (disposed_ || turnRunning_ || state_.busy() || text.trimmed().isEmpty()) return false;
  std::optional<AiSettings> settings = readySettings();
  if (!settings) return false;
  std::optional<AiJobLease> lease = acquireModel(subject);
  if (!lease) return false;
  mapId_ = subject.mapId;
  // Must come before the coroutine starts: from here on a second send or resend is refused.
  beginTurn();
  fireAndForget(runSend(shared_from_this(), std::move(*lease), std::move(text), std::move(subject), std::move(*settings)));
  return true;
}

// Takes its inputs by value and holds the controller by a shared pointer, so both last until the
// turn ends. The Turn lives in this frame, and the coroutines below it work on a reference to it.
QCoro::Task<> ChatController::runSend(std::shared_ptr<ChatController> self, AiJobLease lease, QString text, ChatSubject subject,
                                      AiSettings settings) {
  Turn turn;
  // The scope is read before the subject is moved from.
  turn.scope = scopeOf(subject);
  turn.subject = std::move(subject);
  turn.history = withoutSystemMessages(self->state_.messages);
  turn.settings = std::move(settings);
  turn.text = std::move(text);
  QCoro::Task<bool> running = self->runTurn(turn);
  co_await std::move(running);
  // The lease goes back before endTurn, so that a question sent in answer to turnEnded can get the
  // model.
  lease.release();
  self->endTurn();
}

// ---- the turn ----

void ChatController::appendQuestion(Turn& turn, const QString& rawPrompt, bool withReply) {
  ChatMessage question = ChatMessage::user(turn.text, rawPrompt);
  // The reply is dated one millisecond after its question, so the two never carry the same time.
  ChatMessage reply = ChatMessage::assistant({}, turn.settings.modelLabel(), question.createdAt.addMSecs(1), true);
  QList<ChatMessage> messages = state_.messages;
  messages << question;
  if (withReply) messages << reply;
  // Without a reply the assistant id is an empty string, which endFailed and saveAsInState take to
  // mean that there is no reply.
  turn.existing = ExistingPair{question.id, withReply ? reply.id : QString()};
  publish(state_.copyWith({.messages = std::move(messages), .generating = withReply ? std::optional(true) : std::nullopt}));
}

// Drops the oldest messages until the rest fits the model's context; with no known budget the
// whole history stays. The system text and the question are counted but never cut here.
QList<ChatMessage> ChatController::trimHistory(const Turn& turn, const QString& systemText) {
  QList<ChatMessage> kept = turn.history;
  if (const std::optional<qint64> budget = contextBudget(turn.settings, services_.learnedContext)) {
    const int reserve = modelProfileFor(turn.client->parts().catalogue, turn.settings).outputTokens(AiFeature::chat);
    // With a budget of 8000 tokens, 1000 for the system text, 200 for the question and 2000
    // reserved for the reply, 4800 are left for history.
    kept = dropOldestToFit(turn.history, *budget - estimateTokens(systemText) - estimateTokens(turn.text) - reserve);
  }
  // Of 12 messages with 9 kept, 3 are reported as omitted. The state is published only when that
  // number changes.
  const int omitted = int(turn.history.size() - kept.size());
  if (omitted != state_.omittedCount) publish(state_.copyWith({.error = state_.error, .omittedCount = omitted}));
  return kept;
}

// Carries one question through to its end and returns true when a reply, even a partial one, stays
// in the conversation. Exceptions raised in the try block are handled by endFailed.
QCoro::Task<bool> ChatController::runTurn(Turn& turn) {
  turn.cancel = CancelToken::create();
  // The same token is shared with stop and dispose, and it covers the tool turn, the lookup, the
  // listing and both streams.
  cancel_ = turn.cancel;
  turn.client = services_.client();
  std::exception_ptr failure;
  try {
    if (services_.articleAgent && services_.articleToolsUsable && services_.articleToolsUsable(turn.settings)) {
      // The pair must be in the list before the tools run, because their events write into the
      // reply by its id. The raw prompt is still empty and is filled in below if a plain turn
      // follows.
      if (!turn.existing) appendQuestion(turn, QString(), true);
      turn.inToolTurn = true;
      QCoro::Task<ToolTurnOutcome> tools = runToolTurn(turn);
      const ToolTurnOutcome outcome = co_await std::move(tools);
      turn.inToolTurn = false;
      // Answered and ended finish the turn here. The other two outcomes go on to the plain reply,
      // and only "without" marks it as lacking article data.
      if (outcome == ToolTurnOutcome::answered) co_return true;
      if (outcome == ToolTurnOutcome::ended) co_return false;
      turn.without = outcome == ToolTurnOutcome::without;
    }

    std::optional<GroundingResult> grounded;
    if (services_.grounding) {
      publish(state_.copyWith({.lookingUpArticles = true, .error = state_.error}));
      QCoro::Task<std::optional<GroundingResult>> lookup =
          services_.grounding(groundingTexts(turn.subject), GroundingFocus{lastUserText(turn.history), turn.text});
      grounded = co_await std::move(lookup);
      // The controller may have been disposed during the wait, and then the turn has nothing left
      // to show.
      if (disposed_) co_return false;
      publish(state_.copyWith({.lookingUpArticles = false, .error = state_.error}));
    }
    // Stop may have come during the tool turn or the lookup: the turn's one token says so.
    if (disposed_) co_return false;
    if (turn.cancel->isCancelled()) {
      endCancelled(turn);
      co_return false;
    }

    const std::optional<QString> papers = grounded ? grounded->block : std::nullopt;
    const QString systemText = buildChatSystemPrompt(turn.settings, turn.subject.map, turn.subject.node, turn.subject.nodes, papers);
    QList<ChatMessage> request{ChatMessage::system(systemText, QStringLiteral("sys"))};
    request << trimHistory(turn, systemText) << ChatMessage::user(turn.text);
    const QString rawPrompt = rawPromptOf(request);
    const QList<PaperSource> sources = grounded ? grounded->papers : QList<PaperSource>();
    // True when the tools were unavailable or a lookup ran and found nothing to quote. It stays
    // false when no lookup result exists at all.
    const bool withoutPapers = turn.without || (grounded && !grounded->block);
    if (!turn.existing)
      appendQuestion(turn, rawPrompt, true);
    else
      updateMessage(turn.existing->userId, [&](ChatMessage& question) { question.rawPrompt = rawPrompt; });
    updateMessage(turn.existing->assistantId, [&](ChatMessage& reply) {
      if (!sources.isEmpty()) reply.sources = sources;
      reply.withoutArticleData = withoutPapers;
    });
    publish(state_.copyWith({.generating = true}));

    QCoro::Task<ModelListResult> listing = listProviderModels(turn.client, turn.settings, turn.cancel);
    const ModelListResult listed = co_await std::move(listing);
    if (disposed_) co_return false;
    // An empty list proves nothing about the model, so the request goes ahead. Only a list that
    // has entries and lacks the chosen model stops the turn, before a reply is requested.
    if (!listed.ids.isEmpty() && !listed.ids.contains(turn.settings.model)) {
      Log::write(QStringLiteral("[chat] the selected model is not among those the provider lists"),
                 {IdLogField(QStringLiteral("model"), turn.settings.model), IdLogField(QStringLiteral("provider"), turn.settings.providerId),
                  CountLogField(QStringLiteral("listed"), listed.ids.size())});
      // Caught at the end of this method and shown like any other failure.
      throw ModelNotListedError(modelNotListedMessage(turn.settings.model, listed.ids));
    }
    turn.listingError = listed.error;

    QCoro::Task<> streaming = streamReply(turn, request);
    co_await std::move(streaming);
    AllowedPaperIds allowed;
    for (const PaperSource& source : sources) allowed.insert(source.arxivId);
    // Asks a second time at most, as the second reply is not tested again. streamReply empties the
    // collected text first, so the new reply replaces the old one instead of following it.
    if (std::optional<QList<ChatMessage>> retry = citationRetryMessages(request, turn.streamed, allowed);
        retry && !disposed_ && !turn.cancel->isCancelled()) {
      Log::debug(QStringLiteral("[chat] the reply cited none of the given papers; asking once more"));
      QCoro::Task<> again = streamReply(turn, std::move(*retry));
      co_await std::move(again);
    }
    if (disposed_) co_return false;
    if (turn.cancel->isCancelled()) {
      endCancelled(turn);
      co_return false;
    }

    // Without papers there are no ids to check citations against, and the text stays as it was
    // streamed.
    const QString text = allowed.isEmpty() ? turn.streamed : normalizeArxivCitations(turn.streamed, allowed);
    const QString reasoning = turn.reasoning;
    updateMessage(turn.existing->assistantId, [&](ChatMessage& reply) {
      reply.text = text;
      reply.streaming = false;
      reply.rawResponse = text;
      reply.reasoning = reasoning;
    });
    // Cleared before saving, so a late stop cannot discard a finished reply. The turn still counts
    // as running until endTurn, which keeps new questions out while the rows are written.
    cancel_.reset();
    publish(state_.copyWith({.generating = false}));
    QCoro::Task<> saving = saveAsInState(turn.scope, *turn.existing);
    co_await std::move(saving);
    co_return true;
  } catch (...) {
    // A coroutine may not co_await inside a catch handler, so the exception is kept and dealt with
    // after it.
    failure = std::current_exception();
  }
  QCoro::Task<bool> ending = endFailed(turn, failure);
  co_return co_await std::move(ending);
}

// Lets the agent answer with its article tools while its events update the reply on screen. The
// final text comes from the outcome, not from the pieces shown along the way.
QCoro::Task<ChatController::ToolTurnOutcome> ChatController::runToolTurn(Turn& turn) {
  const QString systemText =
      withResearchToolRule(buildChatSystemPrompt(turn.settings, turn.subject.map, turn.subject.node, turn.subject.nodes, std::nullopt));
  QList<ChatMessage> messages = trimHistory(turn, systemText);
  messages << ChatMessage::user(turn.text);
  const QString replyId = turn.existing->assistantId;
  // The listener holds only a weak pointer, so it does not keep the controller alive and does
  // nothing once the controller is gone.
  const std::weak_ptr<ChatController> weak = weak_from_this();
  AgentEventListener listener = [weak, replyId](const AgentEvent& event) {
    const std::shared_ptr<ChatController> self = weak.lock();
    if (!self || self->disposed_) return;
    switch (event.kind) {
      case AgentEvent::Kind::turnStarted:
        // Each model turn writes its text afresh; what an earlier turn wrote led to a tool call.
        self->updateMessage(replyId, [](ChatMessage& reply) { reply.text.clear(); });
        break;
      case AgentEvent::Kind::textArrived:
        self->updateMessage(replyId, [&](ChatMessage& reply) {
          reply.text += event.text;
          reply.streaming = true;
        });
        break;
      case AgentEvent::Kind::toolStarted:
        self->updateMessage(replyId, [&](ChatMessage& reply) { reply.toolActivity = toolProgressLabel(event.text); });
        self->publish(self->state_.copyWith({.generating = true, .error = self->state_.error}));
        break;
      default: break;
    }
  };
  QCoro::Task<std::optional<ArticleAgentOutcome>> running =
      services_.articleAgent(systemText, std::move(messages), turn.settings, turn.cancel, false, std::move(listener));
  const std::optional<ArticleAgentOutcome> outcome = co_await std::move(running);
  if (disposed_) co_return ToolTurnOutcome::ended;
  // Tested before the cancel: a turn stopped at this point returns to runTurn, which checks the
  // token before it builds the plain request.
  if (!outcome || outcome->unavailableReason) {
    // The tools gave way to a plain turn: what their turns wrote is not the reply.
    updateMessage(replyId, [](ChatMessage& reply) {
      reply.text.clear();
      reply.toolActivity.clear();
    });
    co_return outcome ? ToolTurnOutcome::without : ToolTurnOutcome::notServed;
  }
  if (turn.cancel->isCancelled()) {
    endCancelled(turn);
    co_return ToolTurnOutcome::ended;
  }
  const QString text = normalizeArxivCitations(outcome->answer, outcome->fetchedIds);
  const QList<PaperSource> papers = outcome->papers;
  updateMessage(replyId, [&](ChatMessage& reply) {
    reply.text = text;
    reply.streaming = false;
    reply.rawResponse = text;
    reply.sources = papers;
    reply.toolActivity.clear();
  });
  publish(state_.copyWith({.generating = false}));
  cancel_.reset();
  QCoro::Task<> saving = saveAsInState(turn.scope, *turn.existing);
  co_await std::move(saving);
  co_return ToolTurnOutcome::answered;
}

// Reads one reply into the turn and the message list. It simply returns on a cancel or a dispose,
// and the caller decides what becomes of the partial text.
QCoro::Task<> ChatController::streamReply(Turn& turn, QList<ChatMessage> request) {
  turn.streamed.clear();
  turn.reasoning.clear();
  const QString replyId = turn.existing->assistantId;
  QList<RequestMessage> wire(request.begin(), request.end());
  auto deltas = turn.client->streamText(turn.cancel, AiFeature::chat, std::move(wire));
  for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) {
    if (disposed_ || turn.cancel->isCancelled()) co_return;
    const QString piece = (*it).text;
    const qsizetype room = kChatReplyLimit - turn.streamed.size();
    // With 999,990 characters collected and a piece of 30, there is room for 10: the piece is cut
    // to 10 and the reply is full. A piece that fits exactly also ends it.
    const bool full = piece.size() >= room;
    turn.streamed += full ? piece.left(room) : piece;
    // Reasoning has its own count against the same limit, and reaching it does not end the reply.
    if (turn.reasoning.size() < kChatReplyLimit) turn.reasoning += (*it).reasoning.left(kChatReplyLimit - turn.reasoning.size());
    const QString text = turn.streamed;
    const QString reasoning = turn.reasoning;
    updateMessage(replyId, [&](ChatMessage& reply) {
      // The whole text is set each time, so the first piece of a second attempt overwrites the
      // reply still shown from the first.
      reply.text = text;
      reply.streaming = true;
      if (!reasoning.isEmpty()) reply.reasoning = reasoning;
    });
    if (full) {
      // Dropping the stream closes the connection: a model that never stops costs neither
      // unbounded memory nor an endless wait.
      Log::warn(QStringLiteral("[chat] the reply reached the limit; keeping what arrived"),
                {CharCountLogField(QStringLiteral("reply"), turn.streamed)});
      co_return;
    }
  }
}

// Drops the partial reply and ends the busy state without writing to storage. After a resend the
// old question and reply come back.
void ChatController::endCancelled(Turn& turn) {
  Log::debug(QStringLiteral("[chat] discarded a partial reply on cancel"), {TextLogField(QStringLiteral("reply"), turn.streamed)});
  if (turn.existing) discardReply(turn.existing->assistantId, turn.previous);
  cancel_.reset();
  publish(state_.copyWith({.generating = false, .lookingUpArticles = false}));
}

// Shows the error and decides what stays. A failure that follows a dispose is only logged, and one
// that follows a cancel is treated as the cancel.
QCoro::Task<bool> ChatController::endFailed(Turn& turn, std::exception_ptr failure) {
  if (disposed_) {
    Log::write(QStringLiteral("[chat] an abandoned turn stopped"), {ErrorKindLogField(QStringLiteral("err"), failure)});
    co_return false;
  }
  if (turn.cancel->isCancelled()) {
    endCancelled(turn);
    co_return false;
  }
  if (turn.inToolTurn)
    Log::write(QStringLiteral("[chat] the article tool turn failed"),
               {ErrorKindLogField(QStringLiteral("err"), failure), IdLogField(QStringLiteral("model"), turn.settings.model)});
  else
    Log::error(QStringLiteral("[chat] turn failed"),
               {TextLogField(QStringLiteral("streamed"), turn.streamed), IdLogField(QStringLiteral("provider"), turn.settings.providerId),
                IdLogField(QStringLiteral("model"), turn.settings.model)},
               failure);
  QString message = describeModelError(failure, turn.settings.baseUrl, turn.settings.providerId).message;
  if (turn.listingError)
    message += QStringLiteral(" (the model list at ") + turn.settings.baseUrl + QStringLiteral(" also failed: ") +
               describeModelError(turn.listingError, turn.settings.baseUrl, turn.settings.providerId).message + u')';

  // If the connection breaks after 300 characters, those become the final reply and are saved next
  // to the error. With nothing streamed the placeholder goes, or the old reply returns.
  const bool kept = !turn.streamed.isEmpty();
  // A question that failed before it was shown is shown and kept all the same.
  if (!turn.existing) appendQuestion(turn, QString(), false);
  if (kept) {
    const QString text = turn.streamed;
    updateMessage(turn.existing->assistantId, [&](ChatMessage& reply) {
      reply.text = text;
      reply.streaming = false;
      reply.rawResponse = text;
    });
  } else if (!turn.existing->assistantId.isEmpty()) {
    discardReply(turn.existing->assistantId, turn.previous);
  }
  cancel_.reset();
  publish(state_.copyWith({.generating = false, .lookingUpArticles = false, .error = message}));
  Log::debug(QStringLiteral("[chat] error shown to user"), {TextLogField(QStringLiteral("sentence"), message)});
  // A failed resend that kept nothing is back to the old pair, so there is nothing to write. A
  // failed new question is saved alone, with an empty reply id that saveAsInState skips.
  if (kept || !turn.previous) {
    const ExistingPair saved{turn.existing->userId, kept ? turn.existing->assistantId : QString()};
    QCoro::Task<> saving = saveAsInState(turn.scope, saved);
    co_await std::move(saving);
  }
  co_return kept;
}

QCoro::Task<> ChatController::saveAsInState(ChatScope scope, ExistingPair pair) {
  // Each message as it stands now: one restyled or deleted during its reply stays so.
  const QStringList ids{pair.userId, pair.assistantId};
  for (const QString& id : ids) {
    // Looked up anew for each id, because the wait for the first write leaves time for the list to
    // change.
    const ChatMessage* message = id.isEmpty() || disposed_ ? nullptr : state_.find(id);
    if (!message) continue;
    // A copy, since the pointer leads into a state that may be replaced during the write.
    ChatMessage saving = *message;
    // Each message has its own try, so a question that fails to save does not keep its reply from
    // being saved.
    try {
      QCoro::Task<> writing = saveChatMessage(*services_.histories, scope, std::move(saving));
      co_await std::move(writing);
    } catch (...) {
      Log::warn(QStringLiteral("[chat] a message could not be saved"),
                {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    }
  }
}

// ---- message actions ----

QCoro::Task<std::optional<ReplacedChatPair>> ChatController::resend(QString messageId, ChatSubject subject) {
  // Keeps the controller alive until the coroutine ends, even if its owner lets go during a wait.
  const std::shared_ptr<ChatController> self = shared_from_this();
  if (disposed_ || turnRunning_ || state_.busy()) co_return std::nullopt;
  const QList<ChatMessage> messages = state_.messages;
  qsizetype at = -1;
  for (qsizetype i = 0; i < messages.size() && at < 0; ++i)
    if (messages[i].id == messageId) at = i;
  if (at < 0 || messages[at].role != MessageRole::user) co_return std::nullopt;
  std::optional<AiSettings> settings = readySettings();
  if (!settings) co_return std::nullopt;
  std::optional<AiJobLease> lease = acquireModel(subject);
  if (!lease) co_return std::nullopt;
  mapId_ = subject.mapId;
  beginTurn();

  ReplacedChatPair replaced{messages[at], std::nullopt};
  // Only a reply directly after the question belongs to it.
  if (at + 1 < messages.size() && messages[at + 1].role == MessageRole::assistant) replaced.reply = messages[at + 1];
  ChatMessage placeholder = ChatMessage::assistant({}, settings->modelLabel(),
                                                   replaced.reply ? replaced.reply->createdAt : replaced.question.createdAt.addMSecs(1), true);
  // The new reply takes over the old id and time. discardReply compares that id when it has to put
  // the old reply back.
  if (replaced.reply) placeholder.id = replaced.reply->id;
  // Copied field by field, so the raw prompt of the earlier turn is not carried over; runTurn sets
  // a new one for a plain reply.
  ChatMessage question;
  question.id = replaced.question.id;
  question.role = replaced.question.role;
  question.text = replaced.question.text;
  question.html = replaced.question.html;
  question.createdAt = replaced.question.createdAt;
  QList<ChatMessage> next = messages;
  next[at] = question;
  if (replaced.reply)
    next[at + 1] = placeholder;
  else
    next.insert(at + 1, placeholder);

  Turn turn;
  turn.scope = scopeOf(subject);
  // Resending message 4 of 0 to 7 gives the model 0 to 3 as history. The later messages 6 and 7
  // stay in the list but are not sent.
  turn.history = withoutSystemMessages(messages.mid(0, at));
  turn.subject = std::move(subject);
  turn.settings = *settings;
  turn.text = question.text;
  turn.existing = ExistingPair{question.id, placeholder.id};
  turn.previous = replaced;
  publish(state_.copyWith({.messages = std::move(next), .generating = true}));

  QCoro::Task<bool> running = runTurn(turn);
  const bool kept = co_await std::move(running);
  lease->release();
  endTurn();
  if (kept && replaced.reply) co_return replaced;
  co_return std::nullopt;
}

// Undoes a resend by writing the returned pair over the messages with the same ids, first in the
// list and then in storage. A message deleted since then is neither shown nor saved again.
QCoro::Task<> ChatController::restoreReplacedPair(ReplacedChatPair pair, QString mapId, std::optional<QString> nodeId) {
  const std::shared_ptr<ChatController> self = shared_from_this();
  if (disposed_ || turnRunning_ || state_.busy()) co_return;
  QList<ChatMessage> messages = state_.messages;
  for (ChatMessage& message : messages) {
    if (message.id == pair.question.id)
      message = pair.question;
    else if (pair.reply && message.id == pair.reply->id)
      message = *pair.reply;
  }
  publish(state_.copyWith({.messages = std::move(messages), .error = state_.error}));
  const ChatScope scope{std::move(mapId), std::move(nodeId)};
  const ExistingPair written{pair.question.id, pair.reply ? pair.reply->id : QString()};
  QCoro::Task<> saving = saveAsInState(scope, written);
  co_await std::move(saving);
}

// Changes the message on screen first and then in storage. It is allowed during a turn, because
// the turn saves each message as it then stands.
QCoro::Task<> ChatController::setMessageHtml(QString messageId, std::optional<QString> html, std::optional<QString> nodeId) {
  const std::shared_ptr<ChatController> self = shared_from_this();
  updateMessage(messageId, [&](ChatMessage& message) {
    message.html = html.value_or(QString());
    message.streaming = false;
  });
  // Until a chat was loaded or a question accepted there is no map id to store under, so the
  // change stays in memory.
  if (mapId_.isEmpty() || disposed_) co_return;
  try {
    ChatScope scope{mapId_, std::move(nodeId)};
    QCoro::Task<> writing = setStoredMessageHtml(*services_.histories, std::move(scope), std::move(messageId), std::move(html));
    co_await std::move(writing);
  } catch (...) {
    Log::warn(QStringLiteral("[chat] the restyled message could not be saved"),
              {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
}

// Removes the message from the list before storage is asked, so a failed delete is logged but does
// not bring it back. A turn still writing to that message finds no such id and skips it.
QCoro::Task<> ChatController::deleteMessage(QString messageId, std::optional<QString> nodeId) {
  const std::shared_ptr<ChatController> self = shared_from_this();
  QList<ChatMessage> messages = state_.messages;
  messages.removeIf([&](const ChatMessage& message) { return message.id == messageId; });
  publish(state_.copyWith({.messages = std::move(messages), .error = state_.error}));
  if (mapId_.isEmpty() || disposed_) co_return;
  try {
    ChatScope scope{mapId_, std::move(nodeId)};
    QCoro::Task<> deleting = deleteStoredMessage(*services_.histories, std::move(scope), std::move(messageId));
    co_await std::move(deleting);
  } catch (...) {
    Log::warn(QStringLiteral("[chat] the message could not be deleted"),
              {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
}

QCoro::Task<bool> ChatController::clearConversation(QString mapId, std::optional<QString> nodeId) {
  const std::shared_ptr<ChatController> self = shared_from_this();
  // A running turn would write its rows back after the delete.
  if (disposed_ || turnRunning_ || state_.busy()) co_return false;
  try {
    ChatScope scope{std::move(mapId), std::move(nodeId)};
    QCoro::Task<> deleting = deleteStoredChat(*services_.histories, std::move(scope));
    co_await std::move(deleting);
  } catch (...) {
    Log::warn(QStringLiteral("[chat] the conversation could not be cleared"),
              {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    co_return false;
  }
  // Reached only after the stored rows are gone; if the delete fails, the conversation stays on
  // screen.
  publish(ChatState());
  co_return true;
}

} // namespace corvane
