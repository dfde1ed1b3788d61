/*
 * Converts attribute lists to and from JSON arrays of key and value objects, keeping order and
 * repeated keys. Reading is strict: one malformed entry throws out of the whole list.
 */
#include "model/node_attribute.h"

#include "app/log/errors.h"

namespace corvane {

Json NodeAttribute::toJson() const {
  Json json = Json::object();
  json["key"] = key.toStdString();
  json["value"] = value.toStdString();
  return json;
}

NodeAttribute NodeAttribute::fromJson(const Json& json) {
  requireObject(json, QStringLiteral("attribute"));
  const auto key = json.find("key");
  const auto value = json.find("value");
  // Both lookups are checked before either iterator is dereferenced below. Other members of the
  // object are ignored.
  if (key == json.end() || value == json.end())
    throw FormatException(QStringLiteral("attribute must have a key and a value"));
  return {jsonToText(*key, QStringLiteral("attribute key")), jsonToText(*value, QStringLiteral("attribute value"))};
}

Json attributeListJson(const NodeAttributeList& list) {
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  Json array = Json::array();
  for (const NodeAttribute& attribute : list) array.push_back(attribute.toJson());
  return array;
}

NodeAttributeList attributeListFromJson(const Json& json) {
  if (!json.is_array()) throw FormatException(QStringLiteral("attributes must be a list"));
  NodeAttributeList list;
  list.reserve(qsizetype(json.size()));
  for (const Json& item : json) list.append(NodeAttribute::fromJson(item));
  return list;
}

} // namespace corvane
