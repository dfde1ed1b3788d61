/*
 * Drives a conversation between a model and its tools until an answer, a finishing call, a limit,
 * a cancel or a failure ends it. run() settles the tools, the protocol and the context window;
 * loop() then alternates model turns with handleCalls() for calls or applyAnswerRules() for plain
 * text. When turns, calls or room run out, closingTurn() asks for a last reply. A step that yields
 * an AgentRunResult has ended the run, while an empty optional means go on. Counts and nudges are
 * not reset by run(), so a runner serves one run.
 */
#include "ai/providers/agent/agent_runner.h"

#include "ai/providers/ai_errors.h"
#include "ai/providers/request_bodies.h"
#include "ai/providers/tools/text_tool_protocol.h"
#include "ai/providers/tools/tool_call_accumulator.h"
#include "ai/providers/tools/visible_text_filter.h"
#include "app/log/fire_and_forget.h"
#include "app/log/json_depth.h"
#include "app/log/log.h"
#include "platform/settled_signal.h"

#include <QTimer>

#include <QCoroSignal>
#include <QCoroTimer>

namespace corvane {

namespace {

using nlohmann::ordered_json;

QString compact(const ordered_json& value) { return QString::fromStdString(value.dump()); }

// What the model reads in place of a result when its call was not run or its result did not fit;
// `hint` tells it what to do next.
QString notRunText(const QString& error, const std::optional<QString>& hint = std::nullopt) {
  ordered_json object = {{"error", error.toStdString()}};
  if (hint) object["hint"] = hint->toStdString();
  return compact(object);
}

int conversationTokens(const QList<RequestMessage>& messages) {
  int tokens = 0;
  for (const auto& message : messages) tokens += estimateTokens(messageText(message));
  return tokens;
}

// Once the token is cancelled, an HTTP failure of any kind counts as the cancel, because an
// aborted request can surface as another error. Other exceptions stay failures.
bool isHttpCancel(const std::exception_ptr& failure, bool tokenCancelled) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpClientException& error) {
    return tokenCancelled || error.failureKind() == HttpFailureKind::cancelled;
  } catch (...) {
    return false;
  }
}

QString joined(const QStringList& names) { return names.join(QStringLiteral(" or ")); }

} // namespace

AgentRunner::AgentRunner(std::shared_ptr<AiClient> client, AiSettings settings, AgentClock clock)
    : client_(std::move(client)), settings_(std::move(settings)), clock_(std::move(clock)) {}

// The request moves into a member because the later steps read it across suspensions. The runner
// must outlive the returned task.
QCoro::Task<AgentRunResult> AgentRunner::run(AgentRunRequest request) {
  request_ = std::move(request);
  start_ = clock_();
  const RecommendedModelLookup& catalogue = client_->parts().catalogue;
  const std::optional<RecommendedModel> entry = findRecommendedModel(catalogue, settings_);
  ResolvedTools resolved = co_await resolveToolSets(request_.toolSets, request_.toolContext,
                                                    [&entry](const ToolSet& toolSet) { return toolSet.servesModel(entry); });
  tools_ = resolved.tools;
  unavailable_ = resolved.unavailable;
  registry_ = std::make_shared<const ToolRegistry>(std::move(resolved.registry));

  const ModelFamilyProfile& profile = modelProfileFor(catalogue, settings_);
  // Without tools the flag stays false, so no tool instructions are added to the prompt. Under the
  // text protocol the prompt describes the tools and declarations_ is left unset.
  textProtocol_ = !tools_.isEmpty() && profile.toolProtocol() == AgentProtocol::textProtocol;
  QString systemText = request_.systemPrompt;
  if (textProtocol_) systemText += QStringLiteral("\n\n") + textProtocolPrompt(tools_);
  ChatMessage system = ChatMessage::system(systemText, QStringLiteral("agent-system"));
  system.createdAt = start_;
  conversation_ = {system};
  for (const ChatMessage& message : request_.messages) conversation_.append(message);
  // The conversation is built before this check so that the early end returns it too. Past here
  // tools_ has at least one entry, which the first-answer nudge relies on.
  if (tools_.isEmpty()) co_return end(AgentRunState::stopped, AgentEndReason::noTools);

  const WireDialect dialect = wireDialectFor(settings_);
  ordered_json declarations = ordered_json::array();
  if (!textProtocol_) {
    for (const ModelTool& tool : tools_) {
      ordered_json declaration(toolSchemaFor(tool, dialect));
      declarationByName_[tool.name.toStdString()] = declaration;
      declarations.push_back(std::move(declaration));
    }
    declarations_ = declarations;
  }
  if (request_.requireFinishingTool)
    for (const ModelTool& tool : tools_)
      if (tool.terminal) finishingTools_ << tool.name;
  outputTokens_ = profile.outputTokens(AiFeature::agent);
  // Under the text protocol this measures just an empty array; the tool descriptions are counted
  // with the system message.
  schemaTokens_ = estimateTokens(compact(declarations));

  if (const ContextFitter& fitter = client_->parts().fitter) {
    std::exception_ptr failure;
    try {
      // Asks for room beyond the first turn: 1000 tokens of schema, 4000 of output, 500 of
      // conversation and the default reserve of 8192 make 13692.
      fit_ = co_await fitter(schemaTokens_ + outputTokens_ + conversationTokens(conversation_) + request_.limits.outputReserve,
                             settings_, request_.toolContext.cancelToken);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      if (isHttpCancel(failure, cancelled())) co_return end(AgentRunState::cancelled, AgentEndReason::cancelled);
      co_return end(AgentRunState::failed, AgentEndReason::failed, failure);
    }
  }
  co_return co_await loop();
}

// One pass is one model turn. Turn and time limits are tested between turns, so a turn under way
// is not cut short by them. With maxTurns 6, six turns run here and the seventh pass goes to the
// closing turn.
QCoro::Task<AgentRunResult> AgentRunner::loop() {
  for (;;) {
    if (cancelled()) co_return end(AgentRunState::cancelled, AgentEndReason::cancelled);
    if (turns_ >= request_.limits.maxTurns) co_return co_await closingTurn(AgentEndReason::maxTurns);
    if (elapsedMs(start_) > request_.limits.timeBudget.count()) {
      const AgentTimeout timeout(request_.limits.timeBudget);
      // A timeout reaches the caller as an exception, while a failed request comes back in the
      // result. end() is called for its log line and its runEnded event, and its return value is
      // dropped.
      end(AgentRunState::failed, AgentEndReason::failed, std::make_exception_ptr(timeout));
      throw timeout;
    }
    ++turns_;
    emitEvent(AgentEvent::Kind::turnStarted);
    TurnOutcome outcome = co_await modelTurn(declarations_, false);
    if (auto* ended = std::get_if<AgentRunResult>(&outcome)) co_return std::move(*ended);
    const Reply reply = std::get<Reply>(std::move(outcome));
    if (reply.calls.isEmpty()) {
      if (auto ended = applyAnswerRules(reply.text)) co_return std::move(*ended);
      continue;
    }
    appendAssistantTurn(reply, reply.calls);
    if (auto ended = co_await handleCalls(reply.calls)) co_return std::move(*ended);
  }
}

// Streams one reply and returns it, or the result of a run that ended meanwhile. `buffer` keeps
// the full text, while listeners hear only the visible part, since the text protocol writes its
// calls into the text. The reply is not added to the conversation here: the caller decides what is
// kept.
QCoro::Task<AgentRunner::TurnOutcome> AgentRunner::modelTurn(std::optional<ordered_json> declarations, bool closing) {
  const QDateTime turnStart = clock_();
  QString buffer;
  ToolCallAccumulator accumulator;
  VisibleTextFilter filter;
  std::exception_ptr failure;
  try {
    auto deltas = client_->stream(request_.toolContext.cancelToken, AiFeature::agent, conversation_, std::move(declarations), fit_);
    for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) {
      const ReplyDelta& delta = *it;
      if (!delta.text.isEmpty()) {
        buffer += delta.text;
        const QString visible = textProtocol_ ? filter.push(delta.text) : delta.text;
        if (!visible.isEmpty()) emitEvent(AgentEvent::Kind::textArrived, visible);
      }
      if (!textProtocol_)
        for (const ToolCallFragment& fragment : delta.toolCalls) accumulator.add(fragment);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (isHttpCancel(failure, cancelled())) co_return end(AgentRunState::cancelled, AgentEndReason::cancelled);
    co_return end(AgentRunState::failed, AgentEndReason::failed, failure);
  }
  // No more text can follow, so what the filter still holds back is shown now.
  if (textProtocol_)
    if (const QString rest = filter.flush(); !rest.isEmpty()) emitEvent(AgentEvent::Kind::textArrived, rest);
  // A cancelled stream may also end without an exception, and its partial reply must not pass for
  // an answer.
  if (cancelled()) co_return end(AgentRunState::cancelled, AgentEndReason::cancelled);

  Reply reply;
  if (textProtocol_) {
    TextToolCalls parsed = parseTextToolCalls(buffer);
    reply.text = std::move(parsed.text);
    reply.calls = std::move(parsed.calls);
  } else {
    reply.text = buffer;
    reply.calls = accumulator.calls();
  }
  reply.thinking = accumulator.thinkingBlocks();
  answer_ = reply.text;
  Log::debug(closing ? QStringLiteral("[agent] closing turn") : QStringLiteral("[agent] turn"),
             {CountLogField(QStringLiteral("turn"), turns_), EnumLogField(QStringLiteral("dialect"), wireDialectFor(settings_)),
              CountLogField(QStringLiteral("calls"), reply.calls.size()), TextLogField(QStringLiteral("said"), reply.text),
              CountLogField(QStringLiteral("budgetTurns"), request_.limits.maxTurns - turns_),
              CountLogField(QStringLiteral("ms"), elapsedMs(turnStart))});
  co_return reply;
}

// Runs the calls of one turn in order and appends their results together; nullopt lets the loop
// take another turn. Calls passed over because of a limit get a result too, so the model learns
// what became of them.
QCoro::Task<std::optional<AgentRunResult>> AgentRunner::handleCalls(QList<ToolCall> calls) {
  QList<CallResult> results;
  const auto answerRest = [&](qsizetype from, const QString& text) {
    for (qsizetype later = from; later < calls.size(); ++later) results.append({calls[later], text, true, false});
  };
  for (qsizetype position = 0; position < calls.size(); ++position) {
    const ToolCall& call = calls[position];
    // The cap goes by position and is tested before anything else, so a finishing call beyond it
    // is not run either. With a cap of 3 and five calls, positions 0 to 2 run, 3 and 4 are
    // answered as not run, and the loop goes on.
    if (const auto cap = request_.limits.maxToolCallsPerTurn; cap && position >= *cap) {
      answerRest(position, notRunText(QStringLiteral("not run: at most %1 tool calls per turn").arg(*cap),
                                      QStringLiteral("Read the results above, then call again if you still need it.")));
      break;
    }
    const bool terminal = isTerminal(call);
    // A finishing call may exceed the budget, as it is the way such a run ends. With a budget of 8
    // and 7 used, the first of three ordinary calls runs and the other two are answered as not
    // run.
    if (toolCalls_ >= request_.limits.maxToolCalls && !terminal) {
      answerRest(position, notRunText(QStringLiteral("not run: the tool budget is used up")));
      appendResults(results);
      co_return co_await closingTurn(AgentEndReason::maxToolCalls);
    }
    std::optional<CallResult> result = co_await dispatchTool(call);
    if (!result) {
      appendResults(results);
      co_return end(AgentRunState::cancelled, AgentEndReason::cancelled);
    }
    const bool finished = result->succeeded && terminal;
    bool noRoom = false;
    // Tests whether the next request would fit with this result in it; a successful finishing call
    // is exempt, as no turn follows. With a window of 16000 and 15800 needed so far, a result of
    // 300 tokens is replaced by the short notice.
    if (!finished && !cancelled() && fit_.contextWindow) {
      QList<CallResult> withThis = results;
      withThis.append(*result);
      const int needed = schemaTokens_ + outputTokens_ + 256 + conversationTokens(conversation_ + resultMessages(withThis));
      if (needed > *fit_.contextWindow) {
        result->text = notRunText(QStringLiteral("not shown: this run has no room left to read more"),
                                  QStringLiteral("Finish with what you have."));
        result->isError = true;
        noRoom = true;
      }
    }
    results.append(std::move(*result));
    // Tested after the result is stored, so a call that completed just as the cancel came stays in
    // the conversation. The run still ends as cancelled, even after a finishing call.
    if (cancelled()) {
      appendResults(results);
      co_return end(AgentRunState::cancelled, AgentEndReason::cancelled);
    }
    if (finished) {
      appendResults(results);
      co_return end(AgentRunState::finished, AgentEndReason::terminalTool);
    }
    if (noRoom) {
      answerRest(position + 1, notRunText(QStringLiteral("not run: this run has no room left to read more")));
      appendResults(results);
      co_return co_await closingTurn(AgentEndReason::contextFull);
    }
  }
  appendResults(results);
  co_return std::nullopt;
}

// Decides on a reply without tool calls: nullopt sends the model back with a nudge, a result
// accepts the answer, an exception rejects it. Each nudge is given once, so this cannot go on
// forever. After tool calls, a first plain answer can draw the finishing nudge and a second the
// required-tool nudge, but a third is accepted.
std::optional<AgentRunResult> AgentRunner::applyAnswerRules(const QString& text) {
  if (toolCalls_ > 0) {
    if (!finishingTools_.isEmpty() && !nudgedFinishing_) {
      appendAssistantText(text);
      appendUser(QStringLiteral("Do not answer in plain text. Put what you found into a call to ") + joined(finishingTools_) +
                 QStringLiteral("."));
      nudgedFinishing_ = true;
      return std::nullopt;
    }
    const std::optional<QString>& required = request_.requiredTool;
    // A required tool that the registry does not have is not insisted on, since no call could meet
    // the rule.
    const bool accepted = !required || nudgedRequired_ || !registry_->find(*required) || conversationHasResultOf(*required);
    if (!accepted) {
      appendAssistantText(text);
      appendUser(QStringLiteral("You have not called ") + *required +
                 QStringLiteral(" yet. Call it now for what you will use, then write your answer again from what it returns."));
      nudgedRequired_ = true;
      return std::nullopt;
    }
  } else {
    // No answer is accepted here before a tool was dispatched. These two settings only decide
    // whether the model gets a second try or the run fails at once, and the callback is not asked
    // when insistOnTools is set.
    const bool needsTools = request_.insistOnTools || (request_.answerNeedsTools && request_.answerNeedsTools(text));
    if (!needsTools || nudgedFirst_) {
      const NoToolCallError error(settings_.modelLabel());
      end(AgentRunState::failed, AgentEndReason::failed, std::make_exception_ptr(error));
      throw error;
    }
    // The answer from memory is not kept: only the nudge goes back.
    appendUser(QStringLiteral("Do not answer from memory. Call ") + tools_.first().name +
               QStringLiteral(" first, then answer from what it returns."));
    nudgedFirst_ = true;
    return std::nullopt;
  }
  conversation_.append(ChatMessage::assistant(text));
  return end(AgentRunState::finished, AgentEndReason::answered);
}

// Asks for a last reply after a limit, without raising turns_. `reason` becomes the end reason
// only if nothing usable comes; otherwise the run ends as answered or terminalTool.
QCoro::Task<AgentRunResult> AgentRunner::closingTurn(AgentEndReason reason) {
  const bool local = isLocalRuntime(settings_.providerId);
  if (finishingTools_.isEmpty()) {
    appendUser(QStringLiteral("You have used up your tool calls. Answer now, from what the tools returned, without calling another tool."));
    // A local runtime is offered no tools here, so that it cannot keep calling them.
    std::optional<ordered_json> offered;
    if (!local) offered = declarations_;
    TurnOutcome outcome = co_await modelTurn(std::move(offered), true);
    if (auto* ended = std::get_if<AgentRunResult>(&outcome)) co_return std::move(*ended);
    // Calls in this reply are not run: only its text counts, and blank text ends the run as
    // stopped.
    const QString text = std::get<Reply>(outcome).text;
    if (text.trimmed().isEmpty()) co_return end(AgentRunState::stopped, reason);
    conversation_.append(ChatMessage::assistant(text));
    co_return end(AgentRunState::finished, AgentEndReason::answered);
  }

  appendUser(QStringLiteral("You have used up your calls for looking. Finish now: call ") + joined(finishingTools_) +
             QStringLiteral(" with what you found. Do not answer in plain text."));
  std::optional<ordered_json> offered = declarations_;
  // A local runtime is offered just the finishing tools, which leaves it no declared lookup to
  // call.
  if (!textProtocol_ && local) {
    offered = ordered_json::array();
    for (const QString& name : finishingTools_) offered->push_back(declarationByName_[name.toStdString()]);
  }
  // The second attempt is for a finishing call that failed: its error is in the conversation by
  // then, so the model can correct the call. A reply with only other calls, or with nothing,
  // leaves the loop at once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    TurnOutcome outcome = co_await modelTurn(offered, true);
    if (auto* ended = std::get_if<AgentRunResult>(&outcome)) co_return std::move(*ended);
    const Reply reply = std::get<Reply>(std::move(outcome));
    const auto terminal = std::find_if(reply.calls.begin(), reply.calls.end(), [this](const ToolCall& call) { return isTerminal(call); });
    if (terminal == reply.calls.end()) {
      if (!reply.calls.isEmpty() || reply.text.trimmed().isEmpty()) break;
      conversation_.append(ChatMessage::assistant(reply.text));
      co_return end(AgentRunState::finished, AgentEndReason::answered);
    }
    // Only the finishing call is recorded, because the reply's other calls are not run and would
    // stand without results.
    appendAssistantTurn(reply, {*terminal});
    std::optional<CallResult> result = co_await dispatchTool(*terminal);
    if (!result) co_return end(AgentRunState::cancelled, AgentEndReason::cancelled);
    appendResults({*result});
    if (cancelled()) co_return end(AgentRunState::cancelled, AgentEndReason::cancelled);
    if (result->succeeded) co_return end(AgentRunState::finished, AgentEndReason::terminalTool);
  }
  co_return end(AgentRunState::stopped, reason);
}

// Runs one call and shapes its result for the model; nullopt means a cancel came before any
// result. The call is counted before it runs, so a failed one uses up budget too.
QCoro::Task<std::optional<AgentRunner::CallResult>> AgentRunner::dispatchTool(ToolCall call) {
  ++toolCalls_;
  emitEvent(AgentEvent::Kind::toolStarted, call.toolName);
  const QDateTime started = clock_();
  // Arguments that outgrew what a call may carry are answered as unreadable: no object is given.
  nlohmann::json given;
  qsizetype argChars = 0;
  if (!call.argumentsTooLong) {
    if (call.rawArguments) {
      // Raw arguments are passed on as a JSON string, not parsed here.
      given = call.rawArguments->toStdString();
      argChars = call.rawArguments->size();
    } else {
      given = nlohmann::json(call.arguments);
      argChars = compact(call.arguments).size();
    }
  }
  std::optional<ToolResult> result = co_await invokeUntilCancelled(call.toolName, std::move(given));
  if (!result) co_return std::nullopt;
  const auto* success = std::get_if<ToolSuccess>(&*result);
  // A successful call needs a touched set in the request's context; a failed one adds nothing to
  // it.
  if (success) request_.toolContext.touched->add(success->touched);
  const QString text = toolResultText(*result);
  // The name comes from the model, so one that the registry does not know is logged as unknown.
  // Arguments and result are logged by length alone.
  Log::debug(QStringLiteral("[tool] call"),
             {IdLogField(QStringLiteral("name"), registry_->find(call.toolName) ? call.toolName : QStringLiteral("unknown")),
              CountLogField(QStringLiteral("argChars"), argChars), CountLogField(QStringLiteral("resultChars"), text.size()),
              FlagLogField(QStringLiteral("ok"), success != nullptr), CountLogField(QStringLiteral("ms"), elapsedMs(started))});
  if (success) emitEvent(AgentEvent::Kind::toolSucceeded);
  else emitEvent(AgentEvent::Kind::toolFailed, call.toolName);
  const QString shown = finishingTools_.isEmpty() ? text : addCallsLeft(text);
  co_return CallResult{std::move(call), shown, success == nullptr, success != nullptr};
}

QCoro::Task<std::optional<ToolResult>> AgentRunner::invokeUntilCancelled(QString name, nlohmann::json arguments) {
  // The call runs on its own, so that a cancel ends the wait even for a tool that never looks at
  // the token; it holds the registry and the context it needs, and a result that comes after the
  // cancel is dropped.
  struct Pending {
    QTimer wake;
    SettledSignal woken;
    std::optional<ToolResult> result;
  };
  // Shared, because after a cancel this coroutine returns while the tool may still run and write
  // its result here later.
  auto pending = std::make_shared<Pending>();
  pending->wake.setSingleShot(true);
  QObject::connect(&pending->wake, &QTimer::timeout, &pending->woken, &SettledSignal::settled);
  const std::shared_ptr<CancelToken> token = request_.toolContext.cancelToken;
  QMetaObject::Connection stop;
  // The raw pointer stays valid for the connection's life: `wake` is its context object and sits
  // in the same Pending.
  if (token) stop = QObject::connect(token.get(), &CancelToken::cancelled, &pending->wake, [raw = pending.get()] { raw->wake.start(0); });
  // The lambda takes everything as parameters because a coroutine keeps those in its own frame,
  // while captures would die with the temporary lambda.
  fireAndForget([](std::shared_ptr<const ToolRegistry> registry, QString name, nlohmann::json arguments, ToolRunContext context,
                   std::shared_ptr<Pending> pending) -> QCoro::Task<> {
    ToolResult result = co_await registry->invoke(std::move(name), std::move(arguments), std::move(context));
    pending->result = std::move(result);
    pending->wake.start(0);
  }(registry_, std::move(name), std::move(arguments), request_.toolContext, pending));
  // Awaits the timer's signal, not the timer: awaiting a timer that is not running returns at once,
  // which would drop the result of every tool that really waits (one that reads on a worker).
  if (!pending->result && !cancelled()) co_await qCoro(&pending->woken, &SettledSignal::settled);
  QObject::disconnect(stop);
  // A tool that finished without suspending has started the timer although nobody waits for it.
  pending->wake.stop();
  co_return pending->result;
}

// Builds the result from the state so far, logs the run and tells the listeners. It stops nothing
// by itself, so the caller has to return or throw right after.
AgentRunResult AgentRunner::end(AgentRunState state, AgentEndReason reason, std::exception_ptr error) {
  AgentRunResult result{state, reason, turns_, toolCalls_, conversation_, answer_, error, unavailable_};
  QStringList kinds;
  for (const auto& toolSet : request_.toolSets) kinds << toolSet->name();
  LogFields fields{IdLogField(QStringLiteral("model"), settings_.model), IdLogField(QStringLiteral("provider"), settings_.providerId),
                   IdListLogField(QStringLiteral("tools"), kinds),       CountLogField(QStringLiteral("turns"), turns_),
                   CountLogField(QStringLiteral("toolCalls"), toolCalls_), EnumLogField(QStringLiteral("outcome"), state),
                   EnumLogField(QStringLiteral("reason"), reason)};
  if (error) fields << ErrorKindLogField(QStringLiteral("error"), error);
  fields << CountLogField(QStringLiteral("ms"), elapsedMs(start_));
  Log::debug(QStringLiteral("[agent] run ended"), fields);
  emitEvent(AgentEvent::Kind::runEnded);
  // Set after the event, because emitEvent() is mute once this is true and would swallow runEnded.
  ended_ = true;
  return result;
}

void AgentRunner::emitEvent(AgentEvent::Kind kind, const QString& text) {
  if (!ended_) emit eventOccurred(AgentEvent{kind, text});
}

bool AgentRunner::cancelled() const {
  const auto& token = request_.toolContext.cancelToken;
  return token && token->isCancelled();
}

qint64 AgentRunner::elapsedMs(const QDateTime& since) const { return since.msecsTo(clock_()); }

// Stores the turn in the form its protocol can send again: calls written back into the text, or a
// message that keeps calls and thinking blocks apart.
void AgentRunner::appendAssistantTurn(const Reply& reply, const QList<ToolCall>& calls) {
  if (textProtocol_) conversation_.append(ChatMessage::assistant(renderToolCallsAsText(reply.text, calls)));
  else conversation_.append(AssistantToolCallMessage{reply.text, calls, reply.thinking});
}

// Leaves the conversation alone, so handleCalls() can also use it to measure results before they
// are appended. The text protocol packs all results into one message, while native calls get one
// each, matched by callId. An empty list gives no message.
QList<RequestMessage> AgentRunner::resultMessages(const QList<CallResult>& results) const {
  QList<RequestMessage> messages;
  if (results.isEmpty()) return messages;
  if (textProtocol_) {
    TextToolResults combined;
    for (const CallResult& result : results) combined.results.append({result.call.toolName, result.text});
    messages.append(std::move(combined));
    return messages;
  }
  for (const CallResult& result : results)
    messages.append(ToolResultMessage{result.call.callId, result.call.toolName, result.text, result.isError});
  return messages;
}

void AgentRunner::appendResults(const QList<CallResult>& results) { conversation_ += resultMessages(results); }

// Blank text is dropped, so a nudge does not follow an empty assistant message.
void AgentRunner::appendAssistantText(const QString& text) {
  if (!text.trimmed().isEmpty()) conversation_.append(ChatMessage::assistant(text));
}

void AgentRunner::appendUser(const QString& text) { conversation_.append(ChatMessage::user(text)); }

// Goes by the tool's name alone, so a result that reports an error counts as well.
bool AgentRunner::conversationHasResultOf(const QString& toolName) const {
  for (const RequestMessage& message : conversation_) {
    if (const auto* native = std::get_if<ToolResultMessage>(&message); native && native->toolName == toolName) return true;
    if (const auto* text = std::get_if<TextToolResults>(&message))
      for (const TextToolResult& result : text->results)
        if (result.toolName == toolName) return true;
  }
  return false;
}

// Adds the remaining budget to a result that is a JSON object and returns other text unchanged.
// The depth test comes first, so that text nested too deeply is not parsed at all.
QString AgentRunner::addCallsLeft(const QString& text) const {
  const std::string utf8 = text.toStdString();
  if (jsonTooDeepAt(utf8) >= 0) return text;
  ordered_json object = ordered_json::parse(utf8, nullptr, false);
  if (!object.is_object()) return text;
  const int left = request_.limits.maxToolCalls - toolCalls_;
  // With a budget of 8, the fifth call leaves 3 and is the first to carry the note.
  object["calls_left"] = left;
  if (left <= 3) object["note"] = (QStringLiteral("Few calls left. Decide now: call ") + joined(finishingTools_) + QStringLiteral(".")).toStdString();
  return compact(object);
}

// A tool marked terminal counts as such only when the request asked for a finishing tool.
// Otherwise its call is an ordinary one, held to the budget and not ending the run.
bool AgentRunner::isTerminal(const ToolCall& call) const {
  if (finishingTools_.isEmpty()) return false;
  const ModelTool* tool = registry_->find(call.toolName);
  return tool && tool->terminal;
}

} // namespace corvane
