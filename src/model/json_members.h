#pragma once

#include "model/map_enums.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

using Json = nlohmann::ordered_json;

// Reading and writing the members of the map's JSON objects. Every reader throws a
// FormatException naming the member when the value has the wrong type; an absent or null member
// is "not given".

Json parseJsonText(const QString& text, const QString& what);
// Compact JSON text, as every JSON column holds it.
QString jsonText(const Json& value);

Json jsonString(const QString& text);
QString jsonToText(const Json& value, const QString& what);

const Json& requireObject(const Json& value, const QString& what);
bool readFlag(const Json& object, const char* key);
std::optional<QString> readOptionalText(const Json& object, const char* key);
std::optional<double> readOptionalReal(const Json& object, const char* key);
std::optional<qint64> readOptionalInteger(const Json& object, const char* key);
// The text of an enumeration member, or none when absent.
std::optional<QString> readEnumName(const Json& object, const char* key);

template <MapEnum E>
E readEnum(const Json& object, const char* key, E fallback) {
  const auto name = readEnumName(object, key);
  return name ? enumFromName(*name, fallback) : fallback;
}

// A JSON list whose items are all texts.
QStringList readTextList(const Json& value, const QString& what);
Json textListJson(const QStringList& list);

void writeOptionalText(Json& object, const char* key, const std::optional<QString>& value);
void writeOptionalReal(Json& object, const char* key, const std::optional<double>& value);
void writeOptionalInteger(Json& object, const char* key, const std::optional<qint64>& value);

} // namespace corvane
