/*
 * Turns the sheet, relation, boundary and named style records into JSON objects. Each method
 * starts from an explicit object, copies ids and texts as UTF-8 and leaves styles to their own
 * toJson. References to nodes are written as ids only, not as nested nodes.
 */
#include "model/map_records.h"

namespace corvane {

Json MapSheet::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["mapId"] = mapId.toStdString();
  json["title"] = title.toStdString();
  json["rootNodeId"] = rootNodeId.toStdString();
  json["displayOrder"] = displayOrder;
  return json;
}

Json MapRelation::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["mapId"] = mapId.toStdString();
  json["sheetId"] = sheetId.toStdString();
  json["sourceId"] = sourceId.toStdString();
  json["targetId"] = targetId.toStdString();
  writeOptionalText(json, "label", label);
  json["style"] = style.toJson();
  return json;
}

Json MapBoundary::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["mapId"] = mapId.toStdString();
  json["sheetId"] = sheetId.toStdString();
  json["nodeIds"] = textListJson(nodeIds);
  writeOptionalText(json, "title", title);
  // A boundary may have no style, and then the member is left out; relations and named styles hold
  // theirs by value and write it every time.
  if (style) json["style"] = style->toJson();
  return json;
}

Json NamedStyle::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["mapId"] = mapId.toStdString();
  json["name"] = name.toStdString();
  json["style"] = style.toJson();
  return json;
}

} // namespace corvane
