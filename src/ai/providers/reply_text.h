#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace corvane {

// The reply without its "<think>" blocks (any case, across lines), an unclosed one with all
// after it, and everything up to a closing tag that has no opening one; trimmed.
QString stripReasoningTags(const QString& text);

// The "text" of the "text" blocks of a non-streamed Anthropic reply, joined.
QString anthropicReplyText(const nlohmann::json& reply);

} // namespace corvane
