#pragma once

#include "ai/providers/chat_message.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>

namespace corvane {

// How a model is asked to call tools: as native tool calls of the provider's interface, or by
// writing them in its text.
enum class AgentProtocol { textProtocol, toolCalls };

QString enumName(AgentProtocol protocol);

struct ToolCall {
  QString callId;
  QString toolName;
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  // The arguments as the model wrote them, when they came as text; the tool registry reads them
  // itself, with the tool's parameter names at hand.
  std::optional<QString> rawArguments;
  // The streamed arguments outgrew what a call may carry; the call is answered as unreadable.
  bool argumentsTooLong = false;
  bool operator==(const ToolCall&) const = default;
};

// Reasoning the provider wants back with the conversation: its text and signature, or opaque data
// when the provider redacted it.
struct ThinkingBlock {
  QString thinking;
  QString signature;
  bool redacted = false;
  QString redactedData;
  bool operator==(const ThinkingBlock&) const = default;
};

// The assistant's turn that called tools.
struct AssistantToolCallMessage {
  QString text;
  QList<ToolCall> calls;
  QList<ThinkingBlock> thinking;
};

struct ToolResultMessage {
  QString callId;
  QString toolName;
  QString content;
  bool isError = false;
};

// A tool result of the text tool-call protocol.
struct TextToolResult {
  QString toolName;
  QString text;
};

struct TextToolResults {
  QList<TextToolResult> results;
};

using RequestMessage = std::variant<ChatMessage, AssistantToolCallMessage, ToolResultMessage, TextToolResult, TextToolResults>;

// The text a message stands for in token estimates and log counts.
QString messageText(const RequestMessage& message);
// "Result of <tool>:\n<text>".
QString textToolResultText(const TextToolResult& result);

} // namespace corvane
