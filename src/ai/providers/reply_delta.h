#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// One piece of a tool call, or of a thinking block that travels back to the provider. The first
// fragment of an index carries the name (and id when known); later ones only more arguments, or
// a thinking block's signature in `id`. Ollama sends each call whole, with index -1.
struct ToolCallFragment {
  QString arguments;
  std::optional<QString> id;
  int index = -1;
  std::optional<QString> name;  // "#thinking" and "#redacted_thinking" name blocks
  bool operator==(const ToolCallFragment&) const = default;
};

// One decoded piece of a streamed reply; at least one of the three is non-empty.
struct ReplyDelta {
  QString text;
  QString reasoning;
  QList<ToolCallFragment> toolCalls;
  bool operator==(const ReplyDelta&) const = default;
};

// Whether `delta` is a piece of text as `AiClient::streamText` hands it on: text or reasoning,
// and no tool pieces.
inline bool isTextDelta(const ReplyDelta& delta) {
  return delta.toolCalls.isEmpty() && !(delta.text.isEmpty() && delta.reasoning.isEmpty());
}

} // namespace corvane
