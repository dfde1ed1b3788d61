/*
 * Makes changed copies of a node, looks up its attributes and turns it into JSON. copyWith leaves
 * the source node as it is and applies a set of optional changes to a copy. toJson builds the
 * nested members through the toJson methods of the style, cloud, task and attribute types, and
 * writes enumerations by name and times as ISO texts.
 */
#include "model/map_node.h"

#include "storage/schema/date_time_text.h"

namespace corvane {

MapNode MapNode::copyWith(const MapNodeChanges& c) const {
  MapNode copy = *this;
  if (c.id) copy.id = *c.id;
  if (c.mapId) copy.mapId = *c.mapId;
  if (c.sheetId) copy.sheetId = *c.sheetId;
  // Fields that are themselves optional take the whole optional, the others its content. In both
  // cases an empty change means "keep", so it cannot also mean "remove"; that is what the flags
  // below are for.
  if (c.parentId) copy.parentId = c.parentId;
  if (c.text) copy.text = *c.text;
  if (c.noteHtml) copy.noteHtml = c.noteHtml;
  if (c.detailHtml) copy.detailHtml = c.detailHtml;
  if (c.link) copy.link = c.link;
  if (c.positionX) copy.positionX = c.positionX;
  if (c.positionY) copy.positionY = c.positionY;
  if (c.collapsed) copy.collapsed = *c.collapsed;
  if (c.positionSide) copy.positionSide = *c.positionSide;
  if (c.positionManual) copy.positionManual = *c.positionManual;
  if (c.nodeType) copy.nodeType = *c.nodeType;
  if (c.modifiedAt) copy.modifiedAt = *c.modifiedAt;
  if (c.style) copy.style = *c.style;
  if (c.icons) copy.icons = *c.icons;
  if (c.tags) copy.tags = *c.tags;
  if (c.attributes) copy.attributes = *c.attributes;
  if (c.localisedStyleRef) copy.localisedStyleRef = c.localisedStyleRef;
  if (c.task) copy.task = c.task;
  if (c.summaryOf) copy.summaryOf = *c.summaryOf;
  // The flags have to be applied after the replacements: with both a link and clearLink given, the
  // link is first set and then reset, so the copy has none.
  if (c.clearNote) copy.noteHtml.reset();
  if (c.clearDetail) copy.detailHtml.reset();
  if (c.clearLink) copy.link.reset();
  // Both coordinates go together, and so does the manual mark, which would otherwise describe a
  // position that is gone. This holds even if the same changes set positionManual to true.
  if (c.clearPosition) {
    copy.positionX.reset();
    copy.positionY.reset();
    copy.positionManual = false;
  }
  return copy;
}

// A missing key gives nullopt, while a key stored with an empty value gives an empty text, so
// callers can tell the two apart.
std::optional<QString> MapNode::attributeValue(const QString& key) const {
  for (const NodeAttribute& attribute : attributes) {
    if (attribute.key == key) return attribute.value;
  }
  return std::nullopt;
}

Json MapNode::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["mapId"] = mapId.toStdString();
  json["sheetId"] = sheetId.toStdString();
  writeOptionalText(json, "parentId", parentId);
  json["text"] = text.toStdString();
  writeOptionalText(json, "noteHtml", noteHtml);
  writeOptionalText(json, "detailHtml", detailHtml);
  writeOptionalText(json, "imageRef", imageRef);
  writeOptionalText(json, "link", link);
  writeOptionalReal(json, "positionX", positionX);
  writeOptionalReal(json, "positionY", positionY);
  json["collapsed"] = collapsed;
  json["positionSide"] = enumName(positionSide).toStdString();
  // Written only when true; readers of this JSON have to take a missing member as false.
  if (positionManual) json["positionManual"] = true;
  json["nodeType"] = enumName(nodeType).toStdString();
  json["createdAt"] = isoDateTimeText(createdAt).toStdString();
  json["modifiedAt"] = isoDateTimeText(modifiedAt).toStdString();
  json["style"] = style.toJson();
  if (edgeStyle) json["edgeStyle"] = edgeStyle->toJson();
  json["icons"] = textListJson(icons);
  json["tags"] = textListJson(tags);
  json["attributes"] = attributeListJson(attributes);
  if (cloud) json["cloud"] = cloud->toJson();
  writeOptionalText(json, "localisedStyleRef", localisedStyleRef);
  if (task) json["task"] = task->toJson();
  json["summaryOf"] = textListJson(summaryOf);
  return json;
}

} // namespace corvane
