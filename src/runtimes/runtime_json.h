#pragma once

#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane::runtimes {

// A runtime's reply body as JSON. Throws FormatException, naming `what`, for a body that is no
// JSON or nests too deep.
nlohmann::json parseRuntimeReply(QByteArrayView body, const QString& what);

// A number truncated to an integer; none for no number, or one beyond 64 bits.
std::optional<qint64> jsonInteger(const nlohmann::json& value);
std::optional<qint64> memberInteger(const nlohmann::json& object, const char* key);
// A member that is a string; none for any other value or a missing member.
std::optional<QString> memberText(const nlohmann::json& object, const char* key);

} // namespace corvane::runtimes
