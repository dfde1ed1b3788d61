/*
 * Runs the agent loop against a model that replies from a script and checks where a run stops and
 * what it tells the model on the way. Each test sets limits, tools and replies on an Agent, runs
 * it, and then compares the result with the requests the model received, the tools that were
 * really called and, in some tests, the events and the log. The limits covered are turns, tool
 * calls, time, room in the context window and size of arguments, along with cancelling and
 * failures. Variants of Agent add a finishing tool, a very large result or a tool that cancels the
 * run. The log is shared by the tests, so those that count its lines first note where it ends.
 */
#include "agent_test_support.h"

#include "ai/providers/ai_errors.h"
#include "platform/settled_signal.h"
#include "support/captured_log.h"
#include "support/wait_until.h"

#include <QTimeZone>

#include <QCoroSignal>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::Json;
using test::ScriptedModel;

// The log file is opened before the first run writes to it.
[[maybe_unused]] const QString kLogOpened = test::capturedLog();

// A run against a scripted OpenAI-style model, with the tools of one recording set.
struct Agent {
  ScriptedModel model{QStringLiteral("openai")};
  // Shared with the tools, which record into it; the tests read it afterwards to see which calls
  // really ran.
  std::shared_ptr<test::ToolCalls> calls = std::make_shared<test::ToolCalls>();
  std::shared_ptr<test::RecordingToolSet> toolSet = std::make_shared<test::RecordingToolSet>();
  AgentRunRequest request;
  ContextFitter fitter;
  // The run's clock. It stands still unless a test moves it, so time limits do not depend on how
  // fast the test runs.
  QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
  test::EventLog events;

  Agent() {
    toolSet->offered = {test::recordingTool("search", calls)};
    request.systemPrompt = QStringLiteral("Work.");
    request.messages = {ChatMessage::user(QStringLiteral("Go."))};
    request.toolContext = ToolRunContext::init(CancelToken::create());
  }
  void addTool(ModelTool tool) { toolSet->offered.append(std::move(tool)); }

  // Builds a new runner from the fields as they stand, so a test changes the request, fitter or
  // model before calling this. The tool sets of the request are overwritten here; a test that
  // needs other sets makes its own runner. The clock lambda reads `now` each time, so a tool can
  // move time during the run.
  AgentRunResult run() {
    AgentRunner runner(model.client({}, fitter), model.settings(), [this] { return now; });
    events.listen(runner);
    request.toolSets = {toolSet};
    return test::awaitTask(runner.run(request));
  }
  // The result texts of the native tool results of the conversation, in order.
  static QStringList resultTexts(const AgentRunResult& result) {
    QStringList texts;
    for (const auto& message : result.messages)
      if (const auto* tool = std::get_if<ToolResultMessage>(&message)) texts << tool->content;
    return texts;
  }
  // The text of the last user message of request n.
  std::string lastUserText(int n) const {
    // Requests count from 0, so lastUserText(6) looks at the seventh. The search goes from the
    // end, and the result is empty when there is no user message.
    const Json messages = model.messages(n);
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if ((*it)["role"] == "user") return (*it)["content"];
    return {};
  }
};

struct Outcome {
  AgentRunState state;
  AgentEndReason reason;
  int turns;
  int toolCalls;
};

// Compares the four facts that tell one ending from another. The error text comes first, so a run
// that failed unexpectedly prints its reason and not just a wrong state.
void expectOutcome(const AgentRunResult& result, Outcome expected) {
  EXPECT_EQ(result.error ? errorText(result.error) : QString(), "");
  EXPECT_EQ(result.state, expected.state);
  EXPECT_EQ(result.reason, expected.reason);
  EXPECT_EQ(result.turns, expected.turns);
  EXPECT_EQ(result.toolCalls, expected.toolCalls);
}

// A reply that asks for one search and has no text: it uses up one turn and one call, and taken as
// an answer it is empty.
const QByteArray kCallsOnly = test::openAiCalls({"search"});

TEST(AgentLimitsTest, SixTurnsThenTheClosingTurnWhoseEmptyReplyStops) {
  Agent agent;
  // Six replies fill the six turns of the default limit, one call each. The seventh answers the
  // closing request; its call is not run, so the tool sees 6 calls, and without text there is no
  // answer.
  agent.model.script({kCallsOnly, kCallsOnly, kCallsOnly, kCallsOnly, kCallsOnly, kCallsOnly, kCallsOnly});
  const AgentRunResult result = agent.run();
  expectOutcome(result, {AgentRunState::stopped, AgentEndReason::maxTurns, 6, 6});
  ASSERT_EQ(agent.model.requestCount(), 7);
  EXPECT_EQ(agent.lastUserText(6), "You have used up your tool calls. Answer now, from what the tools returned, without calling another tool.");
  // A hosted provider is still offered the declarations; the calls of the closing reply are ignored.
  EXPECT_TRUE(agent.model.body(6).contains("tools"));
  EXPECT_EQ(agent.calls->received.size(), 6);
}

TEST(AgentLimitsTest, TheClosingTurnsAnswerIsTheRunsAnswer) {
  Agent agent;
  // The closing turn comes on top of the limit and is not counted: two requests are made, yet the
  // result says one turn. Since it brings text, the run counts as answered although the limit was
  // reached.
  agent.request.limits.maxTurns = 1;
  agent.model.script({kCallsOnly, test::openAiText("From what I read: two.")});
  const AgentRunResult result = agent.run();
  expectOutcome(result, {AgentRunState::finished, AgentEndReason::answered, 1, 1});
  EXPECT_EQ(result.answer, "From what I read: two.");
}

TEST(AgentLimitsTest, SevenOfEightCallsMadeAndThreeAskedRunsOneAndCloses) {
  Agent agent;
  // The default budget is 8 calls. Seven are used by the first reply, so of the next three one
  // runs and two are refused; the third reply answers the closing request.
  agent.model.script({test::openAiCalls({"search", "search", "search", "search", "search", "search", "search"}),
                      test::openAiCalls({"search", "search", "search"}), kCallsOnly});
  const AgentRunResult result = agent.run();
  expectOutcome(result, {AgentRunState::stopped, AgentEndReason::maxToolCalls, 2, 8});
  const QStringList texts = Agent::resultTexts(result);
  ASSERT_EQ(texts.size(), 10);
  // Results count from 0: index 7 is the eighth call, the last one within the budget.
  EXPECT_EQ(texts[7], "{\"found\":2}");
  EXPECT_EQ(texts[8], R"({"error":"not run: the tool budget is used up"})");
  EXPECT_EQ(texts[9], R"({"error":"not run: the tool budget is used up"})");
  // Every call of the turn has its result before the closing request.
  EXPECT_EQ(agent.model.messages(2).size(), 2u + 1u + 7u + 1u + 3u + 1u);
}

TEST(AgentLimitsTest, ACapOfFourPerTurnRunsFourOfSixAndGoesOn) {
  Agent agent;
  // The cap holds for a single turn and does not end the run: the model gets another turn, and the
  // refused calls are not counted, hence 4 calls and not 6.
  agent.request.limits.maxToolCallsPerTurn = 4;
  agent.model.script({test::openAiCalls({"search", "search", "search", "search", "search", "search"}), test::openAiText("Done.")});
  const AgentRunResult result = agent.run();
  expectOutcome(result, {AgentRunState::finished, AgentEndReason::answered, 2, 4});
  const QStringList texts = Agent::resultTexts(result);
  ASSERT_EQ(texts.size(), 6);
  const QString notRun =
      R"({"error":"not run: at most 4 tool calls per turn","hint":"Read the results above, then call again if you still need it."})";
  // The first four have run; the fifth and sixth carry the refusal.
  EXPECT_EQ(texts.mid(4), (QStringList{notRun, notRun}));
  const Json sent = agent.model.messages(1);
  // The ids start at c0, so c5 is the sixth call: even a refused call is answered under its own
  // id, and in order.
  EXPECT_EQ(sent[sent.size() - 1]["tool_call_id"], "c5");
}

// A run whose finishing tool is "finish": the other tools look, "finish" ends the run.
struct FinishingAgent : Agent {
  // Shared with the tool below, which reads it on each call, so a test can switch the failure on
  // after the agent has been built.
  std::shared_ptr<bool> finishFails = std::make_shared<bool>(false);
  FinishingAgent() {
    request.requireFinishingTool = true;
    // The final `true` makes this a terminal tool, one whose success ends the run.
    addTool(test::recordingTool(
        "finish", calls,
        [fails = finishFails](Json, ToolRunContext) -> QCoro::Task<ToolResult> {
          if (*fails) co_return ToolError{QStringLiteral("Nothing to finish."), std::nullopt};
          co_return ToolSuccess{Json{{"written", true}}, {}};
        },
        true));
  }
};

TEST(AgentLimitsTest, ASuccessfulTerminalCallEndsTheRunAtOnce) {
  FinishingAgent agent;
  // "finish" comes first in the reply, so the search after it is not run and no further request is
  // made.
  agent.model.script({test::openAiCalls({"finish", "search"})});
  const AgentRunResult result = agent.run();
  expectOutcome(result, {AgentRunState::finished, AgentEndReason::terminalTool, 1, 1});
  EXPECT_EQ(agent.calls->names(), QStringList{"finish"});
}

TEST(AgentLimitsTest, ResultsCountTheCallsLeftAndWarnWhenFewRemain) {
  FinishingAgent agent;
  // With 5 calls allowed, the first result reports 4 left and the second 3, and at 3 the note is
  // added. The plain Agent above gets results without any count, as it has no finishing tool to be
  // steered to.
  agent.request.limits.maxToolCalls = 5;
  agent.model.script({kCallsOnly, kCallsOnly, test::openAiCalls({"finish"})});
  const AgentRunResult result = agent.run();
  expectOutcome(result, {AgentRunState::finished, AgentEndReason::terminalTool, 3, 3});
  const QStringList texts = Agent::resultTexts(result);
  ASSERT_EQ(texts.size(), 3);
  EXPECT_EQ(texts[0], R"({"found":2,"calls_left":4})");
  EXPECT_EQ(texts[1], R"({"found":2,"calls_left":3,"note":"Few calls left. Decide now: call finish."})");
}

TEST(AgentLimitsTest, APlainAnswerAfterLookingIsNudgedTowardsTheFinishingToolOnce) {
  FinishingAgent agent;
  agent.model.script({kCallsOnly, test::openAiText("Here is what I found."), test::openAiText("Still plain.")});
  const AgentRunResult result = agent.run();
  // The second plain answer is accepted: the nudge is given once.
  expectOutcome(result, {AgentRunState::finished, AgentEndReason::answered, 3, 1});
  EXPECT_EQ(agent.lastUserText(2), "Do not answer in plain text. Put what you found into a call to finish.");
  // The plain answer stays in the conversation, directly before the nudge. A run that insists on
  // tools drops it instead.
  const Json sent = agent.model.messages(2);
  EXPECT_EQ(sent[sent.size() - 2], Json::parse(R"({"role": "assistant", "content": "Here is what I found."})"));
}

TEST(AgentLimitsTest, TheClosingTurnOfALocalRuntimeOffersOnlyTheFinishingToolsAndTriesTwice) {
  FinishingAgent agent;
  // A local runtime gets a shorter tool list in the closing turn, unlike the "openai" provider
  // above, which is still offered all its tools.
  agent.model.provider = QStringLiteral("lmstudio");
  agent.request.limits.maxTurns = 1;
  *agent.finishFails = true;
  // The first reply uses the single turn. The second answers the closing request: its search is
  // dropped and its finish fails, which earns one more try. That fails as well, so the run stops
  // with 1 turn and 3 calls.
  agent.model.script({kCallsOnly, test::openAiCalls({"search", "finish"}), test::openAiCalls({"finish"})});
  const AgentRunResult result = agent.run();
  expectOutcome(result, {AgentRunState::stopped, AgentEndReason::maxTurns, 1, 3});
  EXPECT_EQ(agent.calls->names(), (QStringList{"search", "finish", "finish"}));
  EXPECT_EQ(agent.lastUserText(1), "You have used up your calls for looking. Finish now: call finish with what you found. Do not answer in plain text.");
  ASSERT_EQ(agent.model.requestCount(), 3);
  const Json offered = agent.model.body(1).at("tools");
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0]["function"]["name"], "finish");
  // Only the terminal call of a closing reply is kept, with its result.
  const Json sent = agent.model.messages(2);
  EXPECT_EQ(sent[sent.size() - 2]["tool_calls"].size(), 1u);
  // Two of the 8 calls are used by then, the search and the first finish, so 6 are left.
  EXPECT_EQ(sent[sent.size() - 1]["content"], R"({"error":"Nothing to finish.","calls_left":6})");
}

TEST(AgentLimitsTest, TheRequiredToolIsAskedForOnceBeforeAnAnswerIsAccepted) {
  Agent agent;
  agent.addTool(test::recordingTool("lookup", agent.calls));
  agent.request.requiredTool = QStringLiteral("lookup");
  // The first answer is turned back with a request for lookup. The second is accepted although
  // lookup was still not called, so a model that will not comply cannot keep the run going.
  agent.model.script({kCallsOnly, test::openAiText("An answer."), test::openAiText("The same answer.")});
  const AgentRunResult result = agent.run();
  expectOutcome(result, {AgentRunState::finished, AgentEndReason::answered, 3, 1});
  EXPECT_EQ(agent.lastUserText(2),
            "You have not called lookup yet. Call it now for what you will use, then write your answer again from what it returns.");
  EXPECT_EQ(result.answer, "The same answer.");
}

TEST(AgentLimitsTest, InsistingOnToolsNudgesOnceThenThrowsAfterTheEndIsAnnounced) {
  Agent agent;
  agent.request.insistOnTools = true;
  agent.model.script({test::openAiText("From memory."), test::openAiText("Still from memory.")});
  // Caught by hand, not with EXPECT_THROW, because the message names the model and is part of the
  // check.
  try {
    agent.run();
    FAIL() << "no NoToolCallError";
  } catch (const NoToolCallError& error) {
    EXPECT_EQ(error.message(), "The model m did not call a tool. Pick a model that supports tool calls.");
  }
  // The end is announced before the exception leaves the run, so a listener sees it even when the
  // caller gets no result.
  EXPECT_EQ(agent.events.kinds().last(), "RunEnded");
  // The second request holds three messages: system, user and this nudge.
  EXPECT_EQ(agent.lastUserText(1), "Do not answer from memory. Call search first, then answer from what it returns.");
  // The answer from memory is not kept.
  EXPECT_EQ(agent.model.messages(1).size(), 3u);
  EXPECT_TRUE(test::capturedLog().contains("[agent] run ended"));
}

TEST(AgentLimitsTest, APlainFirstAnswerThatNeedsNoToolsFailsAtOnce) {
  Agent agent;
  // The same plain answer as above but without insistOnTools: there is no nudge and no second
  // request, just the error.
  agent.model.script({test::openAiText("Hello.")});
  EXPECT_THROW(agent.run(), NoToolCallError);
  EXPECT_EQ(agent.model.requestCount(), 1);
}

TEST(AgentLimitsTest, TheTimeBudgetPassedAtATurnStartThrowsAgentTimeout) {
  Agent agent;
  // The log holds the lines of earlier tests too, so only what is added from here on is counted.
  const qsizetype logBefore = test::capturedLog().size();
  agent.request.limits.timeBudget = std::chrono::minutes(10);
  agent.toolSet->offered = {test::recordingTool("search", agent.calls, [&agent](Json, ToolRunContext) -> QCoro::Task<ToolResult> {
    // Ten minutes are 600 seconds, so 601 is just over. The clock jumps while the tool runs, and
    // the budget is checked at the start of the next turn: the tool still finishes, but no second
    // request goes out.
    agent.now = agent.now.addSecs(601);
    co_return ToolSuccess{};
  })};
  agent.model.script({kCallsOnly});
  try {
    agent.run();
    FAIL() << "no AgentTimeout";
  } catch (const AgentTimeout& timeout) {
    EXPECT_EQ(timeout.message(), "The run took longer than 10 minutes and was stopped.");
  }
  EXPECT_EQ(agent.model.requestCount(), 1);
  EXPECT_EQ(agent.events.kinds().last(), "RunEnded");
  // Exactly once, even though the run ends through an exception.
  EXPECT_EQ(agent.events.kinds().count("RunEnded"), 1);
  const QString log = test::capturedLog().mid(logBefore);
  EXPECT_EQ(log.count("[agent] run ended"), 1);
  const QString ended = log.mid(log.indexOf("[agent] run ended")).section('\n', 0, 0);
  EXPECT_TRUE(ended.contains("outcome=failed") && ended.contains("reason=failed")) << ended.toStdString();
}

TEST(AgentLimitsTest, TheLoopLogsEachTurnAndCallByTheirCountsOnly) {
  Agent agent;
  const qsizetype logBefore = test::capturedLog().size();
  // The private words are put both in the tool's arguments and in the answer, the two places from
  // which they could slip into the log.
  agent.model.script({test::openAiCalls({"search"}, Json{{"query", "private words"}}), test::openAiText("Answer in private words.")});
  agent.run();
  const QString log = test::capturedLog().mid(logBefore);
  // One line for the turn with the call and one for the turn with the answer.
  EXPECT_EQ(log.count("[agent] turn"), 2);
  EXPECT_TRUE(log.contains("dialect=openAiChat")) << log.toStdString();
  EXPECT_TRUE(log.contains("[tool] call name=search")) << log.toStdString();
  EXPECT_EQ(log.count("[agent] run ended"), 1);
  EXPECT_FALSE(log.contains("private words"));
}

TEST(AgentLimitsTest, CancellingWhileTheReplyStreamsEndsTheRunAsCancelled) {
  Agent agent;
  const QByteArray start = "data: " + QByteArray::fromStdString(test::openAiTextFrame("Thinking").dump()) + "\n\n";
  // The reply never ends by itself, so if the cancel did not work the run would not finish here.
  agent.model.server.respond(agent.model.path(), {.contentType = "text/event-stream", .body = start, .chunked = true,
                                                   .ending = test::CannedResponse::Ending::hold});
  // Made by hand, as the test has to connect to the runner before it starts, and run() keeps its
  // runner to itself.
  AgentRunner runner(agent.model.client(), agent.model.settings());
  const auto token = agent.request.toolContext.cancelToken;
  QObject::connect(&runner, &AgentRunner::eventOccurred, &runner, [token](const AgentEvent& event) {
    if (event.kind == AgentEvent::Kind::textArrived) token->cancel(QStringLiteral("user stopped"));
  });
  agent.request.toolSets = {agent.toolSet};
  const AgentRunResult result = test::awaitTask(runner.run(agent.request));
  // The turn that was interrupted is counted.
  expectOutcome(result, {AgentRunState::cancelled, AgentEndReason::cancelled, 1, 0});
}

// A fitter that knows the window, or not.
ContextFitter fitterWith(std::optional<int> window) {
  return [window](int, const AiSettings&, std::shared_ptr<CancelToken>) -> QCoro::Task<ContextFit> { co_return ContextFit{false, window}; };
}

struct RoomAgent : Agent {
  // The window is passed on to the fitter; no value means that its size is not known. The big
  // result sits between two searches, so a test can see what happens to a call before it, to the
  // big one itself and to a call after it.
  RoomAgent(std::optional<int> window) {
    fitter = fitterWith(window);
    addTool(test::recordingTool("big", calls, [](Json, ToolRunContext) -> QCoro::Task<ToolResult> {
      co_return ToolSuccess{Json{{"text", std::string(60'000, 'x')}}, {}};
    }));
    model.script({test::openAiCalls({"search", "big", "search"}), kCallsOnly, kCallsOnly});
  }
};

TEST(AgentLimitsTest, AKnownWindowReplacesAResultWithoutRoomAndCloses) {
  // The window comes to 10,448, far too little for a text of 60,000 characters, while the short
  // result of the search fits.
  RoomAgent agent(8192 + 256 + 2000);
  const AgentRunResult result = agent.run();
  // The big tool did run and is counted; only its result is replaced. The search after it is not
  // run, which leaves 2 calls.
  expectOutcome(result, {AgentRunState::stopped, AgentEndReason::contextFull, 1, 2});
  EXPECT_EQ(Agent::resultTexts(result),
            (QStringList{"{\"found\":2}",
                         R"({"error":"not shown: this run has no room left to read more","hint":"Finish with what you have."})",
                         R"({"error":"not run: this run has no room left to read more"})"}));
  EXPECT_EQ(agent.calls->names(), (QStringList{"search", "big"}));
}

TEST(AgentLimitsTest, AnUnknownWindowNeverReplacesAResult) {
  RoomAgent agent(std::nullopt);
  // Without a known window there is nothing to measure against, so all three calls run. The run
  // needs another way to end, which is this turn limit.
  agent.request.limits.maxTurns = 1;
  const AgentRunResult result = agent.run();
  expectOutcome(result, {AgentRunState::stopped, AgentEndReason::maxTurns, 1, 3});
  // The 60,000 characters and the 11 of {"text":""} around them.
  EXPECT_EQ(Agent::resultTexts(result)[1].size(), 60'011);
}

TEST(AgentLimitsTest, ArgumentsThatOutgrowACallAreAnsweredAsUnreadableAndTheToolIsNotRun) {
  Agent agent;
  // The first frame opens call c0. The later ones have the same index and no id, so their text is
  // added to the arguments of that call.
  QList<Json> frames{{{"choices", {{{"delta", {{"tool_calls", {{{"index", 0}, {"id", "c0"},
                                                                 {"function", {{"name", "search"}, {"arguments", "{\"query\": \""}}}}}}}}}}}}};
  const std::string piece(1024 * 1024, 'a');
  // Five pieces of 1,048,576 characters, more than 5 million in all.
  for (int n = 0; n < 5; ++n)
    frames << Json{{"choices", {{{"delta", {{"tool_calls", {{{"index", 0}, {"function", {{"arguments", piece}}}}}}}}}}}};
  agent.model.script({test::openAiEvents(frames), test::openAiText("Done.")});
  const AgentRunResult result = agent.run();
  // The call is counted even though the tool never received it, and the model gets a second turn
  // to answer.
  expectOutcome(result, {AgentRunState::finished, AgentEndReason::answered, 2, 1});
  EXPECT_TRUE(agent.calls->received.isEmpty());
  EXPECT_EQ(Agent::resultTexts(result),
            QStringList{R"({"error":"The arguments are not a JSON object.","hint":"Send the arguments as one flat JSON object."})"});
}

TEST(AgentLimitsTest, ToolSetsThatAllFailToPrepareEndWithoutARequest) {
  Agent agent;
  // Three sets that drop out for three different reasons: one throws while preparing, one says it
  // is not ready, and one does not serve this model.
  auto throwing = std::make_shared<test::RecordingToolSet>();
  throwing->setName = QStringLiteral("codebase");
  throwing->throwsOnPrepare = true;
  auto offline = std::make_shared<test::RecordingToolSet>();
  offline->readiness = {false, QStringLiteral("offline")};
  auto refusing = std::make_shared<test::RecordingToolSet>();
  refusing->setName = QStringLiteral("other");
  refusing->serves = false;
  // Not agent.run(), which would put the working tool set back in place of these three.
  AgentRunner runner(agent.model.client(), agent.model.settings());
  agent.request.toolSets = {throwing, offline, refusing};
  const AgentRunResult result = test::awaitTask(runner.run(agent.request));
  expectOutcome(result, {AgentRunState::stopped, AgentEndReason::noTools, 0, 0});
  // Each set is listed under its name with its reason: "failed" for the exception, the set's own
  // text when it is not ready, and "model" when it does not serve the model. The second set keeps
  // its default name, "articles".
  EXPECT_EQ(result.unavailableToolSets,
            (QMap<QString, QString>{{"codebase", "failed"}, {"articles", "offline"}, {"other", "model"}}));
  EXPECT_EQ(agent.model.requestCount(), 0);
  // The system and user messages are already in the result, though nothing was sent.
  ASSERT_EQ(result.messages.size(), 2);
  EXPECT_EQ(std::get<ChatMessage>(result.messages[0]).id, "agent-system");
}

TEST(AgentLimitsTest, AFailingModelTurnEndsTheRunAsFailedWithoutThrowing) {
  Agent agent;
  agent.model.server.respond(agent.model.path(), {.status = 400, .body = R"({"error":{"message":"bad request"}})"});
  // In contrast to a time-out or a missing tool call, an error from the model comes back inside
  // the result, so callers have to look at `error` as well as catch exceptions. expectOutcome() is
  // not used here because it requires that there is no error.
  const AgentRunResult result = agent.run();
  EXPECT_EQ(result.state, AgentRunState::failed);
  EXPECT_EQ(result.reason, AgentEndReason::failed);
  EXPECT_TRUE(result.error);
  EXPECT_EQ(agent.events.kinds(), (QStringList{"TurnStarted", "RunEnded"}));
}

// Cancels the run while the second of two calls runs; `honours` says whether that tool returns at
// the cancel or goes on until the test lets it.
struct CancelledAgent : Agent {
  // Held by shared pointers, which the tool copies: a tool that ignores the cancel is still
  // running when the run has ended, and it needs both.
  std::shared_ptr<SettledSignal> release = std::make_shared<SettledSignal>();
  std::shared_ptr<bool> lateReturned = std::make_shared<bool>(false);
  explicit CancelledAgent(bool honours) {
    addTool(test::recordingTool("slow", calls,
                                [honours, release = release, late = lateReturned](Json, ToolRunContext context) -> QCoro::Task<ToolResult> {
                                  // The tool cancels the run itself, so the cancel falls inside
                                  // the second call each time and not at some moment that depends
                                  // on timing.
                                  context.cancelToken->cancel(QStringLiteral("user stopped"));
                                  if (!honours) {
                                    co_await qCoro(release.get(), &SettledSignal::settled);
                                    *late = true;
                                  }
                                  co_return ToolSuccess{Json{{"late", true}}, {}};
                                }));
    model.script({test::openAiCalls({"search", "slow", "search"})});
  }
};

TEST(AgentLimitsTest, CancellingDuringAToolKeepsTheTurnsResultsSoFar) {
  for (const bool honours : {true, false}) {
    CancelledAgent agent(honours);
    const AgentRunResult result = agent.run();
    // Two calls in both cases: the slow one counts once started, whether or not its result
    // arrives, and the third is not started.
    expectOutcome(result, {AgentRunState::cancelled, AgentEndReason::cancelled, 1, 2});
    // When the tool returns at the cancel its result is kept; when it goes on, the run does not
    // wait for it and has just the search result.
    const QStringList expected = honours ? QStringList{"{\"found\":2}", "{\"late\":true}"} : QStringList{"{\"found\":2}"};
    EXPECT_EQ(Agent::resultTexts(result), expected) << honours;
    EXPECT_EQ(agent.calls->names(), (QStringList{"search", "slow"}));
    // The waiting tool has to be let go and seen to finish before `agent` is destroyed at the end
    // of the loop body.
    if (!honours) {
      // The tool that ignored the cancel ends later, and its result goes nowhere.
      emit agent.release->settled();
      EXPECT_TRUE(test::waitUntil([&] { return *agent.lateReturned; }));
    }
  }
}

} // namespace
} // namespace corvane
