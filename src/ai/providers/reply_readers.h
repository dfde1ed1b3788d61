#pragma once

#include "ai/providers/reply_delta.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

// Readers of one decoded frame of a streamed reply, one per dialect. Each gives the delta the
// frame carries, or nothing; a member of an unexpected type throws nlohmann's type_error.

// An OpenAI-compatible chunk: text, reasoning and indexed tool-call fragments of the first choice.
std::optional<ReplyDelta> readOpenAiDelta(const nlohmann::json& chunk);
// An Anthropic event: text, thinking (as reasoning and as a "#thinking" fragment), signatures,
// redacted thinking and tool-use input, each fragment under its block index.
std::optional<ReplyDelta> readAnthropicDelta(const nlohmann::json& event);
// An Ollama line: text, thinking and whole tool calls (index -1, arguments as JSON text).
std::optional<ReplyDelta> readOllamaDelta(const nlohmann::json& line);

// The text of an Anthropic "error" event, "type: message" when both are given.
std::optional<QString> readAnthropicStreamError(const nlohmann::json& event);
// The "stop_reason" of a message_delta event's "delta", or empty.
QString anthropicStopReason(const nlohmann::json& event);

} // namespace corvane
