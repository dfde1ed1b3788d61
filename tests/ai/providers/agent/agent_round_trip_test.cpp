/*
 * Plays scripted model replies to an AgentRunner and checks both directions of a tool round trip:
 * the arguments the tool receives and the request that carries its result back. A test scripts its
 * replies and fills the fixture's tool set before it starts the run. The first reply calls tools
 * and the second answers, so request 0 shows how tools are offered and request 1 shows the
 * replayed call with its result. The same path is taken in the OpenAI, Anthropic and Ollama
 * formats, and in a text protocol that sends no tools field.
 */
#include "agent_test_support.h"

#include "ai/providers/tools/text_tool_protocol.h"
#include "support/captured_log.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::Json;
using test::ScriptedModel;

// Holds what must outlive one run. The recording tools share calls, so a test can read the
// received arguments after the runner is gone. Fill toolSet->offered before go, since the tools
// are fetched during the run.
struct AgentUnderTest {
  std::shared_ptr<test::ToolCalls> calls = std::make_shared<test::ToolCalls>();
  std::shared_ptr<test::RecordingToolSet> toolSet = std::make_shared<test::RecordingToolSet>();
  test::EventLog events;
  AgentRunResult result;

  AgentRunResult go(const ScriptedModel& model, RecommendedModelLookup catalogue = {}) {
    AgentRunner runner(model.client(std::move(catalogue)), model.settings());
    // Connected before the run starts, because a signal emitted earlier would be lost and the
    // exact event lists below would lack their first TurnStarted.
    events.listen(runner);
    AgentRunRequest request;
    request.systemPrompt = QStringLiteral("Be brief.");
    request.messages = {ChatMessage::user(QStringLiteral("What about graphs?"))};
    request.toolSets = {toolSet};
    request.toolContext = ToolRunContext::init(CancelToken::create());
    result = test::awaitTask(runner.run(std::move(request)));
    return result;
  }
};

// Compares the error text first, so a failed run prints its message and not just a wrong state.
// These are EXPECT checks, so the caller carries on after a mismatch and needs its own ASSERT
// before indexing.
void expectAnsweredInTwoTurns(const AgentRunResult& result, const QString& answer, int toolCalls) {
  EXPECT_EQ(result.error ? errorText(result.error) : QString(), "");
  EXPECT_EQ(result.state, AgentRunState::finished);
  EXPECT_EQ(result.reason, AgentEndReason::answered);
  EXPECT_EQ(result.turns, 2);
  EXPECT_EQ(result.toolCalls, toolCalls);
  EXPECT_EQ(result.answer, answer);
}

TEST(AgentRoundTripTest, OpenAiArgumentsArriveInPiecesAndTheResultGoesBackByCallId) {
  ScriptedModel model(QStringLiteral("openai"));
  // Builds one streamed fragment of a tool call. Only the opening fragment carries an id and a
  // name; later ones are tied to it by index 0 alone.
  auto call = [](Json function, std::optional<std::string> id = std::nullopt) {
    Json entry = {{"index", 0}, {"function", function}};
    if (id) entry["id"] = *id;
    return Json{{"choices", {{{"delta", {{"tool_calls", {entry}}}}}}}};
  };
  // The argument pieces are an empty string, {"query": "gra and phs", "limit": 3}. None of them
  // parses alone, so they must be joined before parsing.
  const QByteArray first = test::openAiEvents({test::openAiTextFrame("Let me look."),
                                               call({{"name", "search"}, {"arguments", ""}}, "call_abc"),
                                               call({{"arguments", "{\"query\": \"gra"}}), call({{"arguments", "phs\", \"limit\": 3}"}})});
  // Cutting every 5 bytes splits even the 6-byte "data: " prefix, so the reader has to buffer
  // across network chunks as well as across frames.
  model.script({first, test::openAiText("Graphs are fine.")}, 5);
  AgentUnderTest run;
  run.toolSet->offered = {test::recordingTool("search", run.calls)};

  expectAnsweredInTwoTurns(run.go(model), "Graphs are fine.", 1);
  // Stops here on a wrong count, because the next line reads element 0.
  ASSERT_EQ(run.calls->received.size(), 1);
  EXPECT_EQ(run.calls->received[0].second, Json::parse(R"({"query": "graphs", "limit": 3})"));
  ASSERT_EQ(model.requestCount(), 2);
  EXPECT_EQ(model.body(0).at("tools"), Json::parse(R"([{"type": "function", "function": {"name": "search",
    "description": "Finds things.", "parameters": {"type": "object", "properties": {"query": {"type": "string"},
    "limit": {"type": "integer"}}, "required": []}}}])"));
  const Json sent = model.messages(1);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], Json::parse(R"({"role": "system", "content": "Be brief."})"));
  // Here arguments is a string, so its key order counts. The model sent query first, but
  // nlohmann::json sorts object keys when it dumps, which puts limit first: the parsed arguments
  // are written out anew, not echoed.
  EXPECT_EQ(sent[2], Json::parse(R"({"role": "assistant", "content": "Let me look.", "tool_calls": [{"id": "call_abc",
    "type": "function", "function": {"name": "search", "arguments": "{\"limit\":3,\"query\":\"graphs\"}"}}]})"));
  EXPECT_EQ(sent[3], Json::parse(R"({"role": "tool", "tool_call_id": "call_abc", "content": "{\"found\":2}"})"));
  // The argument fragments announce nothing themselves; the call appears once, as ToolStarted,
  // when it is run. The 5-byte cuts add no TextArrived either, as each text frame is reported
  // whole.
  EXPECT_EQ(run.events.kinds(), (QStringList{"TurnStarted", "TextArrived", "ToolStarted", "ToolSucceeded", "TurnStarted",
                                             "TextArrived", "RunEnded"}));
}

TEST(AgentRoundTripTest, AnthropicThinkingGoesBackSignedAndAFailedToolIsMarkedAsAnError) {
  ScriptedModel model(QStringLiteral("anthropic"));
  // Frames carry only a data line and no event line, so the type field inside the object has to
  // tell the reader what arrived.
  auto event = [](Json object) { return "data: " + QByteArray::fromStdString(object.dump()) + "\n\n"; };
  auto delta = [&](int index, Json inner) { return event({{"type", "content_block_delta"}, {"index", index}, {"delta", inner}}); };
  auto start = [&](int index, Json block) { return event({{"type", "content_block_start"}, {"index", index}, {"content_block", block}}); };
  // Three blocks told apart by index: 0 is thinking in two pieces plus its signature, 1 is the
  // search call with its arguments in two pieces, 2 is the broken call with empty arguments.
  const QByteArray first =
      event({{"type", "message_start"}, {"message", {{"usage", {{"input_tokens", 10}, {"output_tokens", 1}}}}}}) +
      start(0, {{"type", "thinking"}, {"thinking", ""}}) + delta(0, {{"type", "thinking_delta"}, {"thinking", "I should "}}) +
      delta(0, {{"type", "thinking_delta"}, {"thinking", "search."}}) + delta(0, {{"type", "signature_delta"}, {"signature", "sig-123"}}) +
      start(1, {{"type", "tool_use"}, {"id", "toolu_1"}, {"name", "search"}, {"input", Json::object()}}) +
      delta(1, {{"type", "input_json_delta"}, {"partial_json", "{\"query\":"}}) +
      delta(1, {{"type", "input_json_delta"}, {"partial_json", " \"trees\"}"}}) +
      start(2, {{"type", "tool_use"}, {"id", "toolu_2"}, {"name", "broken"}, {"input", Json::object()}}) +
      delta(2, {{"type", "input_json_delta"}, {"partial_json", "{}"}}) +
      event({{"type", "message_delta"}, {"delta", {{"stop_reason", "tool_use"}}}}) + event({{"type", "message_stop"}});
  // This reply has no message_start or content_block_start, so the text must be accepted from a
  // bare delta.
  const QByteArray second = delta(0, {{"type", "text_delta"}, {"text", "Trees it is."}}) + event({{"type", "message_stop"}});
  model.script({first, second}, 7);
  AgentUnderTest run;
  run.toolSet->offered = {test::recordingTool("search", run.calls),
                          test::recordingTool("broken", run.calls, [](Json, ToolRunContext) -> QCoro::Task<ToolResult> {
                            throw std::runtime_error("disk on fire");
                            // Never reached, but it makes the lambda a coroutine. Without it the
                            // exception would leave the plain call itself rather than be delivered
                            // through the returned task.
                            co_return ToolSuccess{};
                          })};

  expectAnsweredInTwoTurns(run.go(model), "Trees it is.", 2);
  // Both names appear because a recording tool notes the call before running its behaviour. The
  // failed call also counts towards the 2 tool calls expected above.
  EXPECT_EQ(run.calls->names(), (QStringList{"search", "broken"}));
  EXPECT_EQ(run.calls->received[0].second, Json::parse(R"({"query": "trees"})"));
  EXPECT_EQ(model.body(0).at("tools")[0].at("input_schema"), test::testToolSchema());
  const Json second_ = model.body(1);
  EXPECT_EQ(second_.at("system"), "Be brief.");
  const Json sent = second_.at("messages");
  // The system prompt is a top-level field in this format, so the messages are only user,
  // assistant and user.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1], Json::parse(R"({"role": "assistant", "content": [
    {"type": "thinking", "thinking": "I should search.", "signature": "sig-123"},
    {"type": "tool_use", "id": "toolu_1", "name": "search", "input": {"query": "trees"}},
    {"type": "tool_use", "id": "toolu_2", "name": "broken", "input": {}}]})"));
  // Both results share one user message, in call order. The failed one gives the model a general
  // sentence and a hint in place of the exception's text.
  EXPECT_EQ(sent[2], Json::parse(R"({"role": "user", "content": [
    {"type": "tool_result", "tool_use_id": "toolu_1", "content": "{\"found\":2}", "is_error": false},
    {"type": "tool_result", "tool_use_id": "toolu_2",
     "content": "{\"error\":\"The tool broken failed.\",\"hint\":\"Try different arguments, or answer without it.\"}",
     "is_error": true}]})"));
  // Thinking produces no event, and the first tool finishes before the second starts.
  EXPECT_EQ(run.events.kinds(), (QStringList{"TurnStarted", "ToolStarted", "ToolSucceeded", "ToolStarted", "ToolFailed",
                                             "TurnStarted", "TextArrived", "RunEnded"}));
  // The failure reaches the log by its kind only.
  EXPECT_FALSE(test::capturedLog().contains("disk on fire"));
}

TEST(AgentRoundTripTest, AToolThatWaitsBeforeAnsweringHasItsResultSent) {
  ScriptedModel model(QStringLiteral("openai"));
  model.script({test::openAiCalls({"search"}), test::openAiText("Graphs.")});
  AgentUnderTest run;
  run.toolSet->offered = {test::recordingTool("search", run.calls, [](Json, ToolRunContext) -> QCoro::Task<ToolResult> {
    // Really suspends the tool, so its result comes only after control has gone back to the event
    // loop; the runner has to wait for it before sending the next request.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return ToolSuccess{Json{{"found", 3}}, {}};
  })};

  expectAnsweredInTwoTurns(run.go(model), "Graphs.", 1);
  // The result is a JSON string inside JSON, so dumping the message escapes its quotes and the
  // text to find is found\":3. The value 3 differs from the default 2, which proves that this
  // behaviour answered.
  EXPECT_NE(model.messages(1).dump().find("found\\\":3"), std::string::npos) << model.messages(1).dump();
}

TEST(AgentRoundTripTest, OllamaWholeCallsComeBackByToolName) {
  ScriptedModel model(QStringLiteral("ollama"));
  // Ollama streams one JSON object per line, with no data prefix. The call arrives whole, its
  // arguments are an object rather than a string, and it has no id.
  const QByteArray first =
      R"({"message":{"role":"assistant","content":"","tool_calls":[{"function":{"name":"search","arguments":{"query":"maps","limit":2}}}]},"done":false})"
      "\n"
      R"({"message":{"role":"assistant","content":""},"done":true})"
      "\n";
  const QByteArray second = R"({"message":{"role":"assistant","content":"Maps."},"done":true})" "\n";
  model.script({first, second}, 11);
  AgentUnderTest run;
  run.toolSet->offered = {test::recordingTool("search", run.calls)};

  expectAnsweredInTwoTurns(run.go(model), "Maps.", 1);
  EXPECT_EQ(run.calls->received[0].second, Json::parse(R"({"query": "maps", "limit": 2})"));
  const Json sent = model.messages(1);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2], Json::parse(R"({"role": "assistant", "content": "", "tool_calls": [
    {"function": {"name": "search", "arguments": {"query": "maps", "limit": 2}}}]})"));
  // With no call id to refer to, the result is matched to its call by tool_name.
  EXPECT_EQ(sent[3], Json::parse(R"({"role": "tool", "tool_name": "search", "content": "{\"found\":2}"})"));
}

// Catalogue entries store only the address of this profile, so it needs static lifetime.
const ModelFamilyProfile kTextProtocolProfile(AgentProtocol::textProtocol, ModelFamilyProfile::OutputTokens::longAnswers,
                                              ModelFamilyProfile::Extras::none);

// Answers for whatever runtime and model it is asked about, so the run is put on the text protocol
// without depending on a real catalogue entry.
RecommendedModelLookup textProtocolCatalogue() {
  return [](const QString& runtime, const QString& model) -> std::optional<RecommendedModel> {
    RecommendedModel entry;
    entry.standing = ToolCallingSupport::proven;
    entry.modelId = model;
    entry.runtime = runtime;
    entry.profile = &kTextProtocolProfile;
    entry.replyBudget = std::chrono::seconds(60);
    return entry;
  };
}

TEST(AgentRoundTripTest, TextProtocolBlocksSplitAcrossChunksNeverShowAndResultsComeBackAsText) {
  ScriptedModel model(QStringLiteral("lmstudio"));
  // The opening tag is split as <tool and _call>, the closing one as </tool_ca and ll>, and the
  // 9-byte cuts below break them further. The JSON also sits in a code fence that has to be
  // removed.
  const QByteArray first = test::openAiEvents(
      {test::openAiTextFrame("I'll check.\n<tool"),
       test::openAiTextFrame("_call>```json\n{\"name\": \"search\", \"arguments\": {\"query\": \"lattices\"}}\n```</tool_ca"),
       test::openAiTextFrame("ll>")});
  model.script({first, test::openAiText("Lattices answer.")}, 9);
  AgentUnderTest run;
  run.toolSet->offered = {test::recordingTool("search", run.calls)};

  expectAnsweredInTwoTurns(run.go(model, textProtocolCatalogue()), "Lattices answer.", 1);
  EXPECT_EQ(run.calls->received[0].second, Json::parse(R"({"query": "lattices"})"));
  EXPECT_EQ(run.events.text(), "I'll check.\nLattices answer.");
  // Checked per event, because a lone <tool shown before the rest of the tag arrived would already
  // be a leak.
  for (const AgentEvent& event : run.events.events) EXPECT_FALSE(event.text.contains('<')) << event.text.toStdString();

  EXPECT_FALSE(model.body(0).contains("tools"));
  const Json sent = model.messages(1);
  ASSERT_EQ(sent.size(), 4u);
  const std::string system = sent[0].at("content");
  // Built from the same offered tools as the run, so the check follows changes in the prompt's
  // wording and pins only its place after the system prompt.
  const std::string prompt = textProtocolPrompt(run.toolSet->offered).toStdString();
  EXPECT_EQ(system, "Be brief.\n\n" + prompt);
  // The call is replayed in a normal form without the fence or spaces. Name stands before
  // arguments, unlike the sorted order of a plain Json dump, so the text must match exactly.
  EXPECT_EQ(sent[2], Json::parse(R"({"role": "assistant", "content":
    "I'll check.\n<tool_call>{\"name\":\"search\",\"arguments\":{\"query\":\"lattices\"}}</tool_call>"})"));
  // The result goes back under the user role as plain text, and the tool's name is the only link
  // to its call.
  EXPECT_EQ(sent[3], Json::parse(R"({"role": "user", "content": "Result of search:\n{\"found\":2}"})"));
}

} // namespace
} // namespace corvane
