#pragma once

#include <QString>

#include <optional>

namespace corvane {

// The HTML a chat reply is edited as: its stored HTML when that carries formatting and the text
// shows no markdown, else the text converted from markdown.
QString replyEditorHtml(const QString& text, const std::optional<QString>& storedHtml);

} // namespace corvane
