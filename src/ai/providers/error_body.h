#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

// The message of an object's "error" member: a non-blank text as it is (a blank one "unknown
// error"), an object's non-blank "message", else the member's JSON text. None without "error".
std::optional<QString> errorBodyMessage(const nlohmann::json& object);

// Trimmed, white-space runs made one blank, and cut to 300 characters followed by "…".
QString compactErrorText(const QString& text);

} // namespace corvane
