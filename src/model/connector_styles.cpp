/*
 * Converts the two line styles to and from JSON objects. Optional members are written only when
 * set, and reading fills absent or null members with defaults, so an empty object reads as a
 * default-constructed style.
 */
#include "model/connector_styles.h"

namespace corvane {

Json EdgeStyle::toJson() const {
  // The JSON type keeps insertion order, so the order of these assignments is the order of the
  // members in the text.
  Json json = Json::object();
  json["style"] = enumName(style).toStdString();
  writeOptionalText(json, "color", color);
  writeOptionalReal(json, "width", width);
  json["dash"] = enumName(dash).toStdString();
  return json;
}

EdgeStyle EdgeStyle::fromJson(const Json& json) {
  requireObject(json, QStringLiteral("edge style"));
  EdgeStyle edge;
  // The fallbacks here repeat the initializers of the struct; changing one without the other would
  // make an absent member differ from a new style.
  edge.style = readEnum(json, "style", EdgeStyleType::bezier);
  edge.color = readOptionalText(json, "color");
  edge.width = readOptionalReal(json, "width");
  edge.dash = readEnum(json, "dash", DashPattern::solid);
  return edge;
}

Json RelationStyle::toJson() const {
  Json json = Json::object();
  json["shape"] = enumName(shape).toStdString();
  writeOptionalText(json, "color", color);
  writeOptionalReal(json, "width", width);
  json["transparency"] = transparency;
  json["dash"] = enumName(dash).toStdString();
  json["startArrow"] = enumName(startArrow).toStdString();
  json["endArrow"] = enumName(endArrow).toStdString();
  writeOptionalReal(json, "labelFontSize", labelFontSize);
  writeOptionalText(json, "labelFontFamily", labelFontFamily);
  return json;
}

RelationStyle RelationStyle::fromJson(const Json& json) {
  requireObject(json, QStringLiteral("relation style"));
  RelationStyle relation;
  relation.shape = readEnum(json, "shape", ArrowLinkShape::cubicCurve);
  relation.color = readOptionalText(json, "color");
  relation.width = readOptionalReal(json, "width");
  // Absent or null gives 255, while a stored 0 stays 0. A fraction such as 0.5 throws, since the
  // member must be an integer.
  relation.transparency = readOptionalInteger(json, "transparency").value_or(255);
  relation.dash = readEnum(json, "dash", DashPattern::solid);
  relation.startArrow = readEnum(json, "startArrow", ArrowType::none);
  // The two ends differ: without a stored value the start has no arrow and the end has the default
  // one.
  relation.endArrow = readEnum(json, "endArrow", ArrowType::defaultArrow);
  relation.labelFontSize = readOptionalReal(json, "labelFontSize");
  relation.labelFontFamily = readOptionalText(json, "labelFontFamily");
  return relation;
}

} // namespace corvane
