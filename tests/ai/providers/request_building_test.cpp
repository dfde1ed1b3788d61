#include "ai/providers/ai_errors.h"
#include "ai/providers/redaction.h"
#include "ai/providers/reply_text.h"
#include "ai/providers/request_bodies.h"
#include "ai/providers/request_paths.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using nlohmann::ordered_json;

AiSettings settingsFor(const QString& provider, const QString& model, const QString& key = {}) {
  return AiSettings::defaults().copyWith({.apiKey = key, .model = model, .providerId = provider});
}

ChatMessage chat(MessageRole role, const QString& text) {
  ChatMessage message = ChatMessage::user(text);
  message.role = role;
  return message;
}

QString dump(const ordered_json& json) { return QString::fromStdString(json.dump()); }

const QList<RequestMessage> kConversation = {chat(MessageRole::system, "Be brief."), chat(MessageRole::user, "Hi \u00e9"),
                                             chat(MessageRole::assistant, "Hello"), chat(MessageRole::user, "Next")};
const QString kConversationWire =
    R"([{"role":"system","content":"Be brief."},{"role":"user","content":"Hi )"
    "\u00e9"
    R"("},{"role":"assistant","content":"Hello"},{"role":"user","content":"Next"}])";

const ModelFamilyProfile kMediumEffort(AgentProtocol::textProtocol, ModelFamilyProfile::OutputTokens::agentOnly,
                                       ModelFamilyProfile::Extras::mediumEffort);

RecommendedModelLookup catalogueWith(const QString& runtime, const QString& model, int outputTokens = 8192) {
  return [=](const QString& r, const QString& m) -> std::optional<RecommendedModel> {
    if (r != runtime || m != model) return std::nullopt;
    RecommendedModel entry;
    entry.modelId = model;
    entry.runtime = runtime;
    entry.profile = &kMediumEffort;
    entry.outputTokens = outputTokens;
    entry.replyBudget = std::chrono::seconds(480);
    entry.loadBudget = std::chrono::seconds(240);
    return entry;
  };
}

TEST(RequestPathsTest, RootsAndPathsOfEachDialect) {
  EXPECT_EQ(apiRoot(" https://api.x.com/v1/ "), "https://api.x.com/v1");
  EXPECT_EQ(chatCompletionsPath("https://api.x.com/v1/"), "/chat/completions");
  EXPECT_EQ(chatCompletionsPath("http://box:1234"), "/v1/chat/completions");
  EXPECT_EQ(chatCompletionsPath("http://box/v1/openai"), "/chat/completions");
  EXPECT_EQ(chatCompletionsPath("http://box/v10"), "/v1/chat/completions");
  EXPECT_EQ(ollamaChatUrl("http://127.0.0.1:11434"), "http://127.0.0.1:11434/api/chat");
  EXPECT_EQ(ollamaChatUrl("http://127.0.0.1:11434/V1/"), "http://127.0.0.1:11434/api/chat");
  EXPECT_EQ(anthropicMessagesUrl("https://api.anthropic.com/v1/"), "https://api.anthropic.com/v1/messages");
}

TEST(RequestHeadersTest, EachDialectSendsExactlyItsHeaders) {
  using H = HttpHeaders;
  AiSettings anthropic = settingsFor("anthropic", "c", " sk-ant-1 ");
  anthropic.workspaceId = " ws_9 ";
  EXPECT_EQ(requestHeaders(anthropic),
            (H{{"Content-Type", "application/json"}, {"anthropic-version", "2023-06-01"}, {"x-api-key", "sk-ant-1"},
               {"anthropic-workspace-id", "ws_9"}}));
  EXPECT_EQ(requestHeaders(settingsFor("anthropic", "c", "  ")),
            (H{{"Content-Type", "application/json"}, {"anthropic-version", "2023-06-01"}}));
  EXPECT_EQ(requestHeaders(settingsFor("openai", "g", " sk-1 ")),
            (H{{"Content-Type", "application/json"}, {"Authorization", "Bearer sk-1"}}));
  EXPECT_EQ(requestHeaders(settingsFor("ollama", "q", "k")), (H{{"Content-Type", "application/json"}, {"Authorization", "Bearer k"}}));
  EXPECT_EQ(requestHeaders(settingsFor("custom", "q", " ")), (H{{"Content-Type", "application/json"}}));
}

TEST(RequestBodiesTest, OpenAiCompatibleBodiesPerPurpose) {
  const ordered_json tools = ordered_json::parse(R"([{"type":"function","function":{"name":"f","parameters":{}}}])");
  RequestSpec spec{.settings = settingsFor("lmstudio", "qwen/qwen2.5-7b"), .purpose = AiFeature::nodeExtend,
                   .messages = kConversation, .stream = true, .tools = tools};
  EXPECT_EQ(dump(requestBody(spec)),
            R"({"model":"qwen/qwen2.5-7b","stream":true,"messages":)" + kConversationWire +
                R"(,"max_tokens":16384,"tools":[{"type":"function","function":{"name":"f","parameters":{}}}],"tool_choice":"auto"})");

  spec.purpose = AiFeature::searchTerms;
  spec.stream = false;
  spec.tools = ordered_json::array();
  EXPECT_EQ(dump(requestBody(spec)),
            R"({"model":"qwen/qwen2.5-7b","stream":false,"messages":)" + kConversationWire + R"(,"temperature":0.0})");

  spec.settings = settingsFor("openai", "gpt-x");
  spec.purpose = AiFeature::chat;
  spec.stream = true;
  EXPECT_EQ(dump(requestBody(spec)), R"({"model":"gpt-x","stream":true,"messages":)" + kConversationWire + "}");
}

TEST(RequestBodiesTest, AnthropicBodyMergesTheConversationAndAlwaysWritesGivenTools) {
  const QList<RequestMessage> messages = {chat(MessageRole::system, "Be brief."), chat(MessageRole::system, "   "),
                                          chat(MessageRole::assistant, "Skipped"), chat(MessageRole::user, "Hi"),
                                          chat(MessageRole::user, " Again "), ToolResultMessage{"c1", "f", "42", false}};
  RequestSpec spec{.settings = settingsFor("anthropic", "claude-x"), .purpose = AiFeature::chat, .messages = messages,
                   .tools = ordered_json::array()};
  EXPECT_EQ(dump(requestBody(spec)),
            R"({"model":"claude-x","max_tokens":8192,"stream":true,"system":"Be brief.","messages":[{"role":"user","content":)"
            R"([{"type":"text","text":"Hi\n\nAgain"},{"type":"tool_result","tool_use_id":"c1","content":"42","is_error":false}]}],)"
            R"("tools":[],"tool_choice":{"type":"auto"}})");

  spec.messages = {chat(MessageRole::system, " "), chat(MessageRole::user, "Q")};
  spec.tools.reset();
  spec.stream = false;
  EXPECT_EQ(dump(requestBody(spec)),
            R"({"model":"claude-x","max_tokens":8192,"stream":false,"messages":[{"role":"user","content":"Q"}]})");
}

TEST(RequestBodiesTest, OllamaBodyTurnsEffortIntoThinkAndSizesTheContext) {
  const auto catalogue = catalogueWith("ollama", "qwen2.5:7b");
  RequestSpec spec{.settings = settingsFor("ollama", "qwen2.5:7b"), .purpose = AiFeature::mapExtend, .messages = kConversation,
                   .catalogue = catalogue};
  EXPECT_EQ(dump(requestBody(spec)), R"({"think":true,"model":"qwen2.5:7b","stream":true,"messages":)" + kConversationWire +
                                         R"(,"options":{"num_ctx":4096,"num_predict":4096}})");
  spec.purpose = AiFeature::searchTerms;
  spec.fit.contextWindow = 12288;
  spec.stream = false;
  spec.tools = ordered_json::parse(R"([{"type":"function"}])");
  EXPECT_EQ(dump(requestBody(spec)), R"({"think":false,"model":"qwen2.5:7b","stream":false,"messages":)" + kConversationWire +
                                         R"(,"options":{"num_ctx":12288,"temperature":0.0},"tools":[{"type":"function"}]})");
}

TEST(RequestBodiesTest, ContextSizeRoundsTheEstimateUpToWholeBlocks) {
  RequestSpec spec{.settings = settingsFor("ollama", "unlisted"), .purpose = AiFeature::chat};
  // 2048 output tokens and 2049 from a text of 6147 characters: just over one block.
  spec.messages = {chat(MessageRole::user, QString(6147, u'x'))};
  EXPECT_EQ(ollamaContextSize(spec), 8192);
  spec.messages = {chat(MessageRole::user, QString(6144, u'x'))};
  EXPECT_EQ(ollamaContextSize(spec), 4096);
}

TEST(RequestBodiesTest, OutputTokensForAnthropicAndLocalCaps) {
  RequestSpec spec{.settings = settingsFor("anthropic", "c"), .purpose = AiFeature::chat};
  EXPECT_EQ(maxOutputTokens(spec), 8192);
  spec.learnedOutputLimit = 4000;
  EXPECT_EQ(maxOutputTokens(spec), 4000);
  spec.purpose = AiFeature::nodeExtend;
  EXPECT_EQ(maxOutputTokens(spec), 4000);
  EXPECT_EQ(localOutputCap(spec), std::nullopt);
  spec.settings = settingsFor("lmstudio", "m");
  EXPECT_EQ(localOutputCap(spec), 16384);
  spec.purpose = AiFeature::chat;
  EXPECT_EQ(localOutputCap(spec), std::nullopt);
}

TEST(RequestBodiesTest, WireFormOfAgentMessagesPerDialect) {
  const AssistantToolCallMessage call{"Let me look",
                                      {ToolCall{"call_1", "search", ordered_json::parse(R"({"q":"x"})")}},
                                      {ThinkingBlock{"t", "s", false, {}}, ThinkingBlock{{}, {}, true, "d"}}};
  EXPECT_EQ(dump(wireForm(call, WireDialect::openAiChat)),
            R"({"role":"assistant","content":"Let me look","tool_calls":[{"id":"call_1","type":"function","function":{"name":"search","arguments":"{\"q\":\"x\"}"}}]})");
  EXPECT_EQ(dump(wireForm(call, WireDialect::ollamaNative)),
            R"({"role":"assistant","content":"Let me look","tool_calls":[{"function":{"name":"search","arguments":{"q":"x"}}}]})");
  EXPECT_EQ(dump(wireForm(call, WireDialect::anthropicMessages)),
            R"({"role":"assistant","content":[{"type":"thinking","thinking":"t","signature":"s"},{"type":"redacted_thinking","data":"d"},)"
            R"({"type":"text","text":"Let me look"},{"type":"tool_use","id":"call_1","name":"search","input":{"q":"x"}}]})");
  const ToolResultMessage result{"call_1", "search", "42", true};
  EXPECT_EQ(dump(wireForm(result, WireDialect::openAiChat)), R"({"role":"tool","tool_call_id":"call_1","content":"42"})");
  EXPECT_EQ(dump(wireForm(result, WireDialect::ollamaNative)), R"({"role":"tool","tool_name":"search","content":"42"})");
  EXPECT_EQ(dump(wireForm(TextToolResults{{{"a", "x"}, {"b", "y"}}}, WireDialect::anthropicMessages)),
            R"({"role":"user","content":"Result of a:\nx\n\nResult of b:\ny"})");
}

TEST(CloudPromptLimitTest, ExactlyTheLimitPassesOneMoreIsRefused) {
  AiSettings openai = settingsFor("openai", "g");
  openai.cloudPromptLimit = 2048 + 10;  // chat asks 2048 output tokens
  const QList<RequestMessage> atLimit = {chat(MessageRole::user, QString(30, u'x'))};
  const QList<RequestMessage> over = {chat(MessageRole::user, QString(31, u'x'))};
  EXPECT_NO_THROW(enforceCloudPromptLimit(AiFeature::chat, atLimit, openai, {}));
  try {
    enforceCloudPromptLimit(AiFeature::chat, over, openai, {});
    FAIL() << "the limit was not enforced";
  } catch (const PromptOverLimit& refused) {
    EXPECT_EQ(refused.text(), "About 2059 tokens would be sent to OpenAI, more than the 2058-token limit.");
  }
  AiSettings custom = settingsFor("custom", "g");
  custom.cloudPromptLimit = 1;
  custom.redactBeforeCloud = true;
  EXPECT_NO_THROW(enforceCloudPromptLimit(AiFeature::chat, over, custom, {}));
  openai.cloudPromptLimit = 0;
  EXPECT_NO_THROW(enforceCloudPromptLimit(AiFeature::chat, over, openai, {}));
}

TEST(RedactionTest, EachRuleReplacesItsMatches) {
  const std::pair<QString, QString> cases[] = {
      {"see https://bob:hunter2@10.0.0.1/x now", "see <URL_CRED> now"},
      {"mail a.b@example.org today", "mail <EMAIL> today"},
      {"Authorization: Bearer abcdefghijklmnop", "Authorization: <SECRET>"},
      {"API_KEY=abcdefghijkl1 and token: short", "<SECRET> and token: short"},
      {"mac 00:1A:2b:3c:4D:5e", "mac <MAC>"},
      {"id 123e4567-e89b-12d3-a456-426614174000.", "id <GUID>."},
      {"host 10.0.0.1 up", "host <IP> up"},
      {"v6 2001:db8:0:0:0:0:0:1 up", "v6 <IPV6> up"},
      {R"(open C:\Users\bob\file.txt|x and \\server\share)", "open <PATH>|x and <PATH>"},
      {"edit /home/bob/notes.md please", "edit <PATH> please"},
      {"k0123456789abcdefghijklmnopqrstuvwxyz end", "<SECRET> end"},
      {"plain words stay", "plain words stay"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(redactText(input), expected) << input.toStdString();
}

TEST(RedactionTest, OnlyChatMessagesToHostedProvidersAreRedacted) {
  const QList<RequestMessage> messages = {chat(MessageRole::system, "mail a@example.org"),
                                          ToolResultMessage{"c", "t", "mail a@example.org", false}};
  AiSettings anthropic = settingsFor("anthropic", "c");
  anthropic.redactBeforeCloud = true;
  const auto redacted = redactForCloud(messages, anthropic);
  EXPECT_EQ(std::get<ChatMessage>(redacted[0]).text, "mail <EMAIL>");
  EXPECT_EQ(std::get<ToolResultMessage>(redacted[1]).content, "mail a@example.org");
  AiSettings custom = settingsFor("custom", "c");
  custom.redactBeforeCloud = true;
  EXPECT_EQ(std::get<ChatMessage>(redactForCloud(messages, custom)[0]).text, "mail a@example.org");
  anthropic.redactBeforeCloud = false;
  EXPECT_EQ(std::get<ChatMessage>(redactForCloud(messages, anthropic)[0]).text, "mail a@example.org");
}

TEST(ReplyTextTest, ReasoningTagsAreStripped) {
  const std::pair<QString, QString> cases[] = {
      {"<think>a</think>Answer", "Answer"},
      {"<THINK>a\nb</Think> x <think>c</think>y", "x y"},
      {"Answer <think>unfinished\nmore", "Answer"},
      {"stray</think> real", "real"},
      {"  nothing to strip ", "nothing to strip"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(stripReasoningTags(input), expected) << input.toStdString();
  EXPECT_EQ(anthropicReplyText(nlohmann::json::parse(
                R"({"content":[{"type":"thinking","thinking":"x"},{"type":"text","text":"a"},{"type":"text","text":"b"}]})")),
            "ab");
}

} // namespace
} // namespace corvane
