/*
 * Reads and writes typed members of JSON objects. The member readers share one lookup that treats
 * absent and null alike, then check the type before taking the value, and a mismatch ends in a
 * FormatException. The writers leave an empty optional out instead of writing null, which the
 * readers take back as not given.
 */
#include "model/json_members.h"

#include "app/log/errors.h"
#include "app/log/json_depth.h"

namespace corvane {

namespace {

QString memberName(const char* key) { return QString::fromLatin1(key); }

// Never returns, so callers may use the value right after the type check without an else branch.
[[noreturn]] void wrongType(const QString& what, const char* expected) {
  throw FormatException(what + QStringLiteral(" must be ") + QLatin1String(expected));
}

const Json* member(const Json& object, const char* key) {
  // On a value that is not an object, find gives end, so every member would read as absent;
  // requireObject is what tells the two cases apart.
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  // Points into `object` and holds only while that object lives and is not changed.
  return &*it;
}

} // namespace

Json parseJsonText(const QString& text, const QString& what) {
  const std::string utf8 = text.toStdString();
  // Works on the raw text, before the parser builds a tree from it.
  requireJsonDepth(utf8, what);
  try {
    return Json::parse(utf8);
  } catch (const Json::parse_error& error) {
    // The position counts bytes of the UTF-8 text, not QString characters: an "é" before the error
    // counts as two.
    throw FormatException(what + QStringLiteral(" is not valid JSON"), qint64(error.byte));
  }
}

QString jsonText(const Json& value) { return QString::fromStdString(value.dump()); }

Json jsonString(const QString& text) { return text.toStdString(); }

QString jsonToText(const Json& value, const QString& what) {
  if (!value.is_string()) wrongType(what, "a text");
  // The reference avoids a second copy of the string, and is allowed only because the type was
  // checked above.
  return QString::fromStdString(value.get_ref<const std::string&>());
}

const Json& requireObject(const Json& value, const QString& what) {
  if (!value.is_object()) wrongType(what, "an object");
  return value;
}

bool readFlag(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return false;
  // Nothing is converted: a 0 or the text "true" throws.
  if (!value->is_boolean()) wrongType(memberName(key), "a boolean");
  return value->get<bool>();
}

std::optional<QString> readOptionalText(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  return jsonToText(*value, memberName(key));
}

std::optional<double> readOptionalReal(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  // Integers pass too, so 3 is read as 3.0.
  if (!value->is_number()) wrongType(memberName(key), "a number");
  return value->get<double>();
}

std::optional<qint64> readOptionalInteger(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  // Goes by how the number was written: 3 passes, 3.0 throws.
  if (!value->is_number_integer()) wrongType(memberName(key), "an integer");
  return value->get<qint64>();
}

std::optional<QString> readEnumName(const Json& object, const char* key) { return readOptionalText(object, key); }

QStringList readTextList(const Json& value, const QString& what) {
  if (!value.is_array()) wrongType(what, "a list of texts");
  QStringList list;
  list.reserve(qsizetype(value.size()));
  // A null item throws here, unlike a null member. For a list called "tags" the message reads
  // "tags item must be a text".
  for (const Json& item : value) list.append(jsonToText(item, what + QStringLiteral(" item")));
  return list;
}

Json textListJson(const QStringList& list) {
  Json array = Json::array();
  for (const QString& item : list) array.push_back(item.toStdString());
  return array;
}

void writeOptionalText(Json& object, const char* key, const std::optional<QString>& value) {
  // With no value the object is left as it was, so a member already there under this key stays.
  if (value) object[key] = value->toStdString();
}

void writeOptionalReal(Json& object, const char* key, const std::optional<double>& value) {
  if (value) object[key] = *value;
}

void writeOptionalInteger(Json& object, const char* key, const std::optional<qint64>& value) {
  if (value) object[key] = *value;
}

} // namespace corvane
