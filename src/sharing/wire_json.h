#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace corvane {

// Appends a member known to be new, without the ordered object's linear search for the key:
// building a large object by `operator[]` costs the square of its size.
void appendMember(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value);

// ShareMalformed "the value of KEY cannot be read".
[[noreturn]] void unreadableValue(std::string_view key);

// A text member moved out of `object`, `fallback` when missing or null; other types throw
// unreadableValue.
QString takeText(nlohmann::json& object, const char* key, const QString& fallback = {});

// The member, or null when missing or null.
nlohmann::json* memberOf(nlohmann::json& object, const char* key);
const nlohmann::json* memberOf(const nlohmann::json& object, const char* key);

} // namespace corvane
