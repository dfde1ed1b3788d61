/*
 * Writes the HTTP headers and JSON body of a model request in one of three dialects: OpenAI chat,
 * Anthropic messages or Ollama's native chat. requestBody is the centre: it lays down the model
 * profile's extras, adds the token caps and temperature worked out by the helpers, and converts
 * the messages. For OpenAI and Ollama each message is converted on its own through wireForm, while
 * anthropicConversation also lifts out system texts and merges neighbouring turns. Token counts
 * are estimates from text length, used to size Ollama's context and to enforce the user's limit
 * for hosted providers. No state is kept between calls.
 */
#include "ai/providers/request_bodies.h"

#include "ai/providers/ai_errors.h"

#include <QStringList>

namespace corvane {

namespace {

using nlohmann::ordered_json;

std::string utf8(const QString& text) { return text.toStdString(); }

// These purposes may use the model's whole output ceiling in maxOutputTokens, and on a local
// runtime they are the ones given an explicit cap.
bool isLongPurpose(AiFeature purpose) {
  return purpose == AiFeature::nodeExtend || purpose == AiFeature::mapExtend || purpose == AiFeature::research ||
         purpose == AiFeature::agent;
}

const ModelFamilyProfile& profileOf(const RequestSpec& spec) { return modelProfileFor(spec.catalogue, spec.settings); }

// Thinking comes first, then text, then tool calls, the order Anthropic expects when a turn with
// thinking is sent back. Signatures are passed on unchanged, because the provider checks them
// against the thinking text.
ordered_json anthropicBlocks(const AssistantToolCallMessage& message) {
  ordered_json blocks = ordered_json::array();
  for (const auto& block : message.thinking) {
    if (block.redacted) blocks.push_back({{"type", "redacted_thinking"}, {"data", utf8(block.redactedData)}});
    else blocks.push_back({{"type", "thinking"}, {"thinking", utf8(block.thinking)}, {"signature", utf8(block.signature)}});
  }
  // Anthropic rejects empty text blocks, so a turn that only calls tools gets none.
  if (!message.text.isEmpty()) blocks.push_back({{"type", "text"}, {"text", utf8(message.text)}});
  for (const auto& call : message.calls)
    blocks.push_back({{"type", "tool_use"}, {"id", utf8(call.callId)}, {"name", utf8(call.toolName)}, {"input", call.arguments}});
  return blocks;
}

ordered_json userText(const QString& text) { return {{"role", "user"}, {"content", utf8(text)}}; }

struct WireVisitor {
  WireDialect dialect;

  ordered_json operator()(const ChatMessage& m) const { return {{"role", utf8(enumName(m.role))}, {"content", utf8(m.text)}}; }
  ordered_json operator()(const AssistantToolCallMessage& m) const {
    if (dialect == WireDialect::anthropicMessages) return {{"role", "assistant"}, {"content", anthropicBlocks(m)}};
    ordered_json calls = ordered_json::array();
    for (const auto& call : m.calls) {
      // OpenAI wants the arguments as a string holding JSON, plus an id that the result refers to;
      // Ollama takes the arguments as a JSON object and gets no id here.
      if (dialect == WireDialect::openAiChat)
        calls.push_back({{"id", utf8(call.callId)},
                         {"type", "function"},
                         {"function", {{"name", utf8(call.toolName)}, {"arguments", call.arguments.dump()}}}});
      else calls.push_back({{"function", {{"name", utf8(call.toolName)}, {"arguments", call.arguments}}}});
    }
    return {{"role", "assistant"}, {"content", utf8(m.text)}, {"tool_calls", calls}};
  }
  ordered_json operator()(const ToolResultMessage& m) const {
    // The result is tied to its call by id for OpenAI and Anthropic, but by tool name for Ollama.
    // Anthropic has no "tool" role, so the result becomes a block in a user turn, and only that
    // form carries the error flag.
    switch (dialect) {
      case WireDialect::openAiChat: return {{"role", "tool"}, {"tool_call_id", utf8(m.callId)}, {"content", utf8(m.content)}};
      case WireDialect::ollamaNative: return {{"role", "tool"}, {"tool_name", utf8(m.toolName)}, {"content", utf8(m.content)}};
      case WireDialect::anthropicMessages:
        return {{"role", "user"},
                {"content",
                 ordered_json::array({{{"type", "tool_result"},
                                       {"tool_use_id", utf8(m.callId)},
                                       {"content", utf8(m.content)},
                                       {"is_error", m.isError}}})}};
    }
    return {};
  }
  // Tool results in text form are sent as ordinary user text in all dialects, without a reference
  // to a call id.
  ordered_json operator()(const TextToolResult& m) const { return userText(textToolResultText(m)); }
  ordered_json operator()(const TextToolResults& m) const { return userText(messageText(RequestMessage(m))); }
};

// A content as a list of blocks: a text counts as one text block.
ordered_json asBlocks(const ordered_json& content) {
  if (content.is_array()) return content;
  return ordered_json::array({{{"type", "text"}, {"text", content}}});
}

void putExtras(ordered_json& body, const ordered_json& extras, bool ollama) {
  for (const auto& [key, value] : extras.items()) {
    // Ollama switches thinking with a boolean: an effort of "none" becomes think = false, and a
    // value such as "low" becomes think = true.
    if (ollama && key == "reasoning_effort") body["think"] = value != "none";
    else body[key] = value;
  }
}

ordered_json wireMessages(const QList<RequestMessage>& messages, WireDialect dialect) {
  ordered_json list = ordered_json::array();
  for (const auto& message : messages) list.push_back(wireForm(message, dialect));
  return list;
}

bool hasTools(const RequestSpec& spec) { return spec.tools && spec.tools->is_array() && !spec.tools->empty(); }

} // namespace

HttpHeaders requestHeaders(const AiSettings& settings) {
  HttpHeaders headers{{"Content-Type", "application/json"}};
  // Trimming removes blanks or a line break pasted along with the key. When nothing is left, no
  // authentication header is sent, which suits local servers without a key.
  const QByteArray key = settings.apiKey.trimmed().toUtf8();
  if (wireDialectFor(settings) == WireDialect::anthropicMessages) {
    headers.append(std::pair<QByteArray, QByteArray>("anthropic-version", "2023-06-01"));
    if (!key.isEmpty()) headers.append(std::pair<QByteArray, QByteArray>("x-api-key", key));
    const QByteArray workspace = settings.workspaceId.trimmed().toUtf8();
    if (!workspace.isEmpty()) headers.append(std::pair<QByteArray, QByteArray>("anthropic-workspace-id", workspace));
  } else if (!key.isEmpty()) {
    headers.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer " + key));
  }
  return headers;
}

int maxOutputTokens(const RequestSpec& spec) {
  // The ceiling comes from the learned limit first, then from the catalogue entry, and is 8192
  // when neither exists.
  int ceiling = 8192;
  if (spec.learnedOutputLimit) ceiling = *spec.learnedOutputLimit;
  else if (const auto entry = findRecommendedModel(spec.catalogue, spec.settings)) ceiling = entry->outputTokens;
  int wish = isLongPurpose(spec.purpose) ? ceiling : profileOf(spec).outputTokens(spec.purpose);
  // A small wish would cut answers short on models that can give more; 8192 is the floor asked.
  if (wish < 4096) wish = 8192;
  // The ceiling wins over the floor. A wish of 2000 is raised to 8192 and stays so under a ceiling
  // of 64000, but becomes 4096 under a learned limit of 4096. A wish of 6000 is left alone under
  // 64000.
  return std::min(wish, ceiling);
}

std::optional<int> localOutputCap(const RequestSpec& spec) {
  if (!isLocalRuntime(spec.settings.providerId) || !isLongPurpose(spec.purpose)) return std::nullopt;
  return 2 * profileOf(spec).outputTokens(spec.purpose);
}

std::optional<double> requestTemperature(const AiSettings& settings, AiFeature purpose) {
  if (isLocalRuntime(settings.providerId) && purpose == AiFeature::searchTerms) return 0.0;
  // No value means the body leaves "temperature" out and the provider's default applies.
  return std::nullopt;
}

// Adding 2 before the integer division rounds up: 4 characters give 2 tokens, 3 give 1, and an
// empty text gives 0. The size counts UTF-16 units.
int estimateTokens(const QString& text) { return int((text.size() + 2) / 3); }

int estimateRequestTokens(const QList<RequestMessage>& messages, int outputTokens) {
  // The expected output is counted too, because prompt and answer share one context window.
  int total = outputTokens;
  for (const auto& message : messages) total += estimateTokens(messageText(message));
  return total;
}

int ollamaContextSize(const RequestSpec& spec) {
  // A window chosen by the context fitter is used as it is, without rounding or a check against
  // the messages.
  if (spec.fit.contextWindow) return *spec.fit.contextWindow;
  const int needed = estimateRequestTokens(spec.messages, profileOf(spec).outputTokens(spec.purpose));
  // Rounds up to whole steps of 4096, with one step as the minimum: 4096 needed tokens give 4096,
  // and 5000 give (5000 + 4095) / 4096 = 2 steps, so 8192.
  return std::max(1, (needed + 4095) / 4096) * 4096;
}

void enforceCloudPromptLimit(AiFeature purpose, const QList<RequestMessage>& messages, const AiSettings& settings,
                             const RecommendedModelLookup& catalogue) {
  // A limit of zero or less switches the check off.
  if (!isHostedProvider(settings.providerId) || settings.cloudPromptLimit <= 0) return;
  const int estimate = estimateRequestTokens(messages, modelProfileFor(catalogue, settings).outputTokens(purpose));
  // The estimate includes the expected output, and one exactly at the limit still passes.
  if (estimate > settings.cloudPromptLimit)
    throw PromptOverLimit(estimate, settings.cloudPromptLimit, providerPresetById(settings.providerId).label);
}

nlohmann::ordered_json wireForm(const RequestMessage& message, WireDialect dialect) {
  return std::visit(WireVisitor{dialect}, message);
}

AnthropicConversation anthropicConversation(const QList<RequestMessage>& messages) {
  AnthropicConversation conversation;
  QStringList systemTexts;
  ordered_json& list = conversation.messages;
  for (const auto& message : messages) {
    if (const auto* chat = std::get_if<ChatMessage>(&message)) {
      const QString text = chat->text.trimmed();
      if (text.isEmpty()) continue;
      // System texts are taken out wherever they stand, so two user turns with one between them
      // become neighbours and are merged.
      if (chat->role == MessageRole::system) {
        systemTexts << text;
        continue;
      }
      const std::string role = utf8(enumName(chat->role));
      if (!list.empty() && list.back()["role"] == role) {
        ordered_json& content = list.back()["content"];
        // Content stays a plain string while only chat texts were merged, so "a" and "b" become
        // "a\n\nb". After a tool message has turned it into a list, the text is added as a block
        // of its own.
        if (content.is_string()) content = content.get<std::string>() + "\n\n" + utf8(text);
        else content.push_back({{"type", "text"}, {"text", utf8(text)}});
        continue;
      }
      if (list.empty() && chat->role != MessageRole::user) continue;  // the conversation opens with the user
      list.push_back({{"role", role}, {"content", utf8(text)}});
      continue;
    }
    ordered_json wire = wireForm(message, WireDialect::anthropicMessages);
    // Anthropic wants the results of parallel calls together in one user turn. Two results in a
    // row therefore become one message with two tool_result blocks, and a user text before them
    // becomes a text block ahead of them.
    if (!list.empty() && list.back()["role"] == wire["role"]) {
      ordered_json merged = asBlocks(list.back()["content"]);
      for (const auto& block : asBlocks(wire["content"])) merged.push_back(block);
      list.back()["content"] = std::move(merged);
    } else {
      list.push_back(std::move(wire));
    }
  }
  conversation.system = systemTexts.join(QStringLiteral("\n\n"));
  return conversation;
}

nlohmann::ordered_json requestBody(const RequestSpec& spec) {
  const WireDialect dialect = wireDialectFor(spec.settings);
  const ordered_json extras = profileOf(spec).extras(spec.purpose);
  ordered_json body = ordered_json::object();
  // Extras go in first so that the assignments below win: an extra named "model" or "stream" is
  // overwritten, yet keeps its early position in the ordered object.
  putExtras(body, extras, dialect == WireDialect::ollamaNative);
  body["model"] = utf8(spec.settings.model);
  const auto cap = localOutputCap(spec);
  const auto temperature = requestTemperature(spec.settings, spec.purpose);
  switch (dialect) {
    case WireDialect::openAiChat:
      body["stream"] = spec.stream;
      body["messages"] = wireMessages(spec.messages, dialect);
      if (cap) body["max_tokens"] = *cap;
      if (temperature) body["temperature"] = *temperature;
      // OpenAI-style servers may refuse "tool_choice" without tools, so both members are written
      // together or not at all.
      if (hasTools(spec)) {
        body["tools"] = *spec.tools;
        body["tool_choice"] = "auto";
      }
      break;
    case WireDialect::anthropicMessages: {
      // Anthropic requires "max_tokens" in each request, unlike the other two dialects, where a
      // cap is written only when localOutputCap gives one.
      body["max_tokens"] = maxOutputTokens(spec);
      body["stream"] = spec.stream;
      AnthropicConversation conversation = anthropicConversation(spec.messages);
      if (!conversation.system.isEmpty()) body["system"] = utf8(conversation.system);
      body["messages"] = std::move(conversation.messages);
      // Anthropic takes an empty tool list as "no tools", so a given list is always written.
      if (spec.tools) {
        body["tools"] = *spec.tools;
        body["tool_choice"] = {{"type", "auto"}};
      }
      break;
    }
    case WireDialect::ollamaNative: {
      body["stream"] = spec.stream;
      body["messages"] = wireMessages(spec.messages, dialect);
      // Sent with each request, since Ollama otherwise uses its own default window and may cut off
      // a longer prompt.
      ordered_json options = {{"num_ctx", ollamaContextSize(spec)}};
      if (cap) options["num_predict"] = *cap;
      if (temperature) options["temperature"] = *temperature;
      body["options"] = std::move(options);
      if (hasTools(spec)) body["tools"] = *spec.tools;
      break;
    }
  }
  return body;
}

} // namespace corvane
