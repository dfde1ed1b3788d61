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

// The member, or null when missing or null. For a header (keys sorted) or a manifest (keys in
// their written order).
template <typename Json>
Json* memberOf(Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// A text member of `object`, `fallback` when missing or null; other types throw unreadableValue.
template <typename Json>
QString takeText(Json& object, const char* key, const QString& fallback = {}) {
  const Json* value = memberOf(object, key);
  if (!value) return fallback;
  if (!value->is_string()) unreadableValue(key);
  return QString::fromStdString(value->template get_ref<const std::string&>());
}

} // namespace corvane
