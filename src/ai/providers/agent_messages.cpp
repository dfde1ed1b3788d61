/*
 * Turns conversation messages and protocol values into plain text. messageText picks the form by
 * message kind and uses textToolResultText for results of the text protocol.
 */
#include "ai/providers/agent_messages.h"

#include <QStringList>

namespace corvane {

QString enumName(AgentProtocol protocol) {
  switch (protocol) {
    case AgentProtocol::textProtocol: return QStringLiteral("textProtocol");
    case AgentProtocol::toolCalls: return QStringLiteral("toolCalls");
  }
  return {};
}

QString textToolResultText(const TextToolResult& result) {
  return QStringLiteral("Result of ") + result.toolName + QStringLiteral(":\n") + result.text;
}

QString messageText(const RequestMessage& message) {
  // std::visit needs an overload for each alternative of RequestMessage, so a new message kind
  // does not compile until it is handled here. Call arguments and thinking are left out.
  struct Visitor {
    QString operator()(const ChatMessage& m) const { return m.text; }
    QString operator()(const AssistantToolCallMessage& m) const { return m.text; }
    QString operator()(const ToolResultMessage& m) const { return m.content; }
    QString operator()(const TextToolResult& m) const { return textToolResultText(m); }
    QString operator()(const TextToolResults& m) const {
      QStringList parts;
      for (const auto& result : m.results) parts << textToolResultText(result);
      return parts.join(QStringLiteral("\n\n"));
    }
  };
  return std::visit(Visitor{}, message);
}

} // namespace corvane
