/*
 * Translates between database rows and the in-memory map, in both directions. A load enters at
 * MapDocument::fromRows, which hands each row to the fromRow of its type and collects the results.
 * JSON columns pass through the decode helpers, which prefix a format error with the column's
 * name. The toRow methods do the reverse for one object each, so saving a document's lists means
 * calling them per entry. A column added to one direction needs its counterpart in the other, or
 * its value is lost between save and load.
 */
#include "model/map_document_rows.h"

#include "app/log/errors.h"
#include "model/node_attribute.h"
#include "model/plain_json_lists.h"

namespace corvane {

namespace {

// Runs one column's decoding and names the column in its error, so a failed load says where.
template <typename Decode>
auto inColumn(const char* column, Decode&& decode) -> decltype(decode()) {
  // Only a FormatException is reworded, as in "tags_json: " followed by the message, and it keeps
  // its offset; other exceptions pass through untouched.
  try {
    return decode();
  } catch (const FormatException& error) {
    throw FormatException(QLatin1String(column) + QStringLiteral(": ") + error.message(), error.offset());
  }
}

Json parseColumn(const QString& text, const char* column) {
  return inColumn(column, [&] { return parseJsonText(text, QStringLiteral("the value")); });
}

template <typename T>
std::optional<T> decodeOptional(const std::optional<QString>& text, const char* column) {
  // A missing text gives no value, but the JSON text "null" is a present one: it is parsed and
  // handed to T::fromJson like any other.
  if (!text) return std::nullopt;
  // Parsing stays outside the inColumn call below because parseColumn already names the column;
  // nesting the two would prefix the name twice.
  const Json json = parseColumn(*text, column);
  return inColumn(column, [&] { return T::fromJson(json); });
}

// Most rows of a map share a handful of style texts: with `known`, each distinct text is decoded
// once per load. No text is the default style.
template <typename T>
T decodeStyle(const std::optional<QString>& text, const char* column, QHash<QString, T>* known) {
  // Without a cache each call decodes afresh. A missing text also takes this way, since it has no
  // key to file under.
  if (!known || !text) return decodeOptional<T>(text, column).value_or(T{});
  auto found = known->constFind(*text);
  // The key is the exact text, so 1000 rows using 3 distinct texts cost 3 decodes, while two texts
  // that differ only in spacing are decoded separately. A decode that throws does so before insert
  // runs, leaving no entry behind.
  if (found == known->constEnd()) found = known->insert(*text, decodeOptional<T>(text, column).value_or(T{}));
  return *found;
}

QStringList decodeTextList(const std::optional<QString>& text, const char* column) {
  if (!text) return {};
  // The plain reader is tried first; where it returns nothing, the full JSON parser takes over,
  // and errors from that path name the column.
  if (auto plain = plainTextList(*text)) return std::move(*plain);
  const Json json = parseColumn(*text, column);
  return inColumn(column, [&] { return readTextList(json, QStringLiteral("the value")); });
}

NodeAttributeList decodeAttributes(const std::optional<QString>& text) {
  if (!text) return {};
  if (auto plain = plainAttributeList(*text)) return std::move(*plain);
  const Json json = parseColumn(*text, "attributes_json");
  return inColumn("attributes_json", [&] { return attributeListFromJson(json); });
}

// Most lists are empty and most nodes keep the default style: those texts need no JSON writer.
QString textListText(const QStringList& list) {
  return list.isEmpty() ? QStringLiteral("[]") : jsonText(textListJson(list));
}

QString attributesText(const NodeAttributeList& attributes) {
  return attributes.isEmpty() ? QStringLiteral("[]") : jsonText(attributeListJson(attributes));
}

QString nodeStyleText(const NodeStyle& style) {
  // Encoded on the first call and kept for the program's life; C++ makes the initialisation of a
  // local static thread-safe. The text comes from the same toJson as the other branch, so both
  // branches write a default style alike.
  static const QString defaultText = jsonText(NodeStyle{}.toJson());
  return style == NodeStyle{} ? defaultText : jsonText(style.toJson());
}

template <typename T>
std::optional<QString> encodeOptional(const std::optional<T>& value) {
  // The mirror of decodeOptional: no value is written as no text, and so reads back as no value.
  if (!value) return std::nullopt;
  return jsonText(value->toJson());
}

} // namespace

// The row is taken by value so that its strings can be moved out instead of copied; a moved member
// must not be read again further down. Callers loading many nodes pass one `styles` hash for all
// of them, and null simply turns the sharing off.
MapNode MapNode::fromRow(schema::DbNode row, QHash<QString, NodeStyle>* styles) {
  MapNode node;
  node.id = std::move(row.id);
  node.mapId = std::move(row.mapId);
  node.sheetId = std::move(row.sheetId);
  node.parentId = std::move(row.parentId);
  node.text = std::move(row.nodeText);
  node.noteHtml = std::move(row.noteHtml);
  node.detailHtml = std::move(row.detailHtml);
  node.imageRef = std::move(row.imageRef);
  node.link = std::move(row.link);
  node.positionX = row.positionX;
  node.positionY = row.positionY;
  node.collapsed = row.collapsed;
  node.positionSide = enumFromName(row.positionSide, PositionSide::bottomOrRight);
  node.positionManual = row.positionManual;
  node.nodeType = enumFromName(row.nodeType, NodeType::normal);
  node.createdAt = std::move(row.createdAt);
  node.modifiedAt = std::move(row.modifiedAt);
  node.style = decodeStyle(row.styleJson, "style_json", styles);
  node.edgeStyle = decodeOptional<EdgeStyle>(row.edgeStyleJson, "edge_style_json");
  node.icons = decodeTextList(row.iconsJson, "icons_json");
  node.tags = decodeTextList(row.tagsJson, "tags_json");
  node.attributes = decodeAttributes(row.attributesJson);
  node.cloud = decodeOptional<NodeCloud>(row.cloudJson, "cloud_json");
  node.localisedStyleRef = std::move(row.localisedStyleRef);
  node.task = decodeOptional<NodeTask>(row.taskJson, "task_json");
  node.summaryOf = decodeTextList(row.summaryOfJson, "summary_of_json");
  return node;
}

schema::NodesCompanion MapNode::toRow() const {
  schema::NodesCompanion row;
  row.id = id;
  row.mapId = mapId;
  row.sheetId = sheetId;
  row.parentId = parentId;
  row.nodeText = text;
  row.noteHtml = noteHtml;
  row.detailHtml = detailHtml;
  row.imageRef = imageRef;
  row.link = link;
  row.positionX = positionX;
  row.positionY = positionY;
  row.collapsed = collapsed;
  row.positionSide = enumName(positionSide);
  row.positionManual = positionManual;
  row.nodeType = enumName(nodeType);
  row.createdAt = createdAt;
  row.modifiedAt = modifiedAt;
  // Style, icons, tags, attributes and summary ids are written as text even when default or empty,
  // for example "[]" for no tags. Edge style, cloud and task are written without text when unset,
  // which keeps "not set" apart from "set to the defaults".
  row.styleJson = std::optional<QString>(nodeStyleText(style));
  row.edgeStyleJson = encodeOptional(edgeStyle);
  row.iconsJson = std::optional<QString>(textListText(icons));
  row.tagsJson = std::optional<QString>(textListText(tags));
  row.attributesJson = std::optional<QString>(attributesText(attributes));
  row.cloudJson = encodeOptional(cloud);
  row.taskJson = encodeOptional(task);
  row.summaryOfJson = std::optional<QString>(textListText(summaryOf));
  row.localisedStyleRef = localisedStyleRef;
  return row;
}

// The braced values are matched by position, so their order must follow the order in which
// MapSheet takes them; swapping two strings would still compile.
MapSheet MapSheet::fromRow(const schema::DbSheet& row) {
  return {row.id, row.mapId, row.title, row.rootNodeId, row.displayOrder};
}

schema::SheetsCompanion MapSheet::toRow() const {
  schema::SheetsCompanion row;
  row.id = id;
  row.mapId = mapId;
  row.title = title;
  row.rootNodeId = rootNodeId;
  row.displayOrder = displayOrder;
  return row;
}

MapRelation MapRelation::fromRow(const schema::DbEdge& row, QHash<QString, RelationStyle>* styles) {
  return {row.id,    row.mapId, row.sheetId, row.sourceId, row.targetId,
          row.label, decodeStyle(row.styleJson, "style_json", styles)};
}

schema::EdgesCompanion MapRelation::toRow() const {
  schema::EdgesCompanion row;
  row.id = id;
  row.mapId = mapId;
  row.sheetId = sheetId;
  row.sourceId = sourceId;
  row.targetId = targetId;
  row.label = label;
  // Relation styles are encoded on each call, with no shortcut for the default one as nodes have.
  row.styleJson = std::optional<QString>(jsonText(style.toJson()));
  return row;
}

// The style stays optional here, unlike a node's: a boundary without a style text is loaded with
// no style rather than a default one, and toRow writes it back without text.
MapBoundary MapBoundary::fromRow(const schema::DbBoundary& row) {
  return {row.id,    row.mapId, row.sheetId, decodeTextList(row.nodeIdsJson, "node_ids_json"),
          row.title, decodeOptional<NodeStyle>(row.styleJson, "style_json")};
}

schema::BoundariesCompanion MapBoundary::toRow() const {
  schema::BoundariesCompanion row;
  row.id = id;
  row.mapId = mapId;
  row.sheetId = sheetId;
  row.nodeIdsJson = textListText(nodeIds);
  row.title = title;
  row.styleJson = encodeOptional(style);
  return row;
}

NamedStyle NamedStyle::fromRow(const schema::DbNamedStyle& row) {
  // A named style has to have a style text, so there is no default to fall back on: a present text
  // either decodes or throws a FormatException, and value() throws if there is none.
  return {row.id, row.mapId, row.name, decodeOptional<NodeStyle>(row.styleJson, "style_json").value()};
}

schema::NamedStylesCompanion NamedStyle::toRow() const {
  schema::NamedStylesCompanion row;
  row.id = id;
  row.mapId = mapId;
  row.name = name;
  row.styleJson = jsonText(style.toJson());
  return row;
}

MapDocument MapDocument::fromRows(const MapDocumentRows& rows) {
  MapDocument document;
  document.id = rows.map.id;
  document.title = rows.map.title;
  document.sourceFormat = enumFromName(rows.map.sourceFormat, SourceFormat::native);
  document.createdAt = rows.map.createdAt;
  document.modifiedAt = rows.map.modifiedAt;
  document.lastOpened = rows.map.lastOpened;
  // Rows are appended in the order they arrive and nothing is sorted here, so the list orders
  // promised in MapDocument rest on the order of the rows passed in.
  for (const auto& row : rows.sheets) document.sheets.append(MapSheet::fromRow(row));
  document.nodes.reserve(rows.nodes.size());
  // The style caches live for this one call, shared by all its rows. Nodes and relations need one
  // each, because the same text decodes to different types.
  QHash<QString, NodeStyle> styles;
  for (const auto& row : rows.nodes) document.nodes.append(MapNode::fromRow(row, &styles));
  QHash<QString, RelationStyle> relationStyles;
  for (const auto& row : rows.edges) document.relations.append(MapRelation::fromRow(row, &relationStyles));
  for (const auto& row : rows.namedStyles) document.namedStyles.append(NamedStyle::fromRow(row));
  for (const auto& row : rows.boundaries) document.boundaries.append(MapBoundary::fromRow(row));
  // Without a properties text the options keep their defaults. The check also makes the
  // dereference valid, since decodeOptional returns a value or throws when there is text.
  if (rows.map.propertiesJson)
    document.displayOptions = *decodeOptional<MapDisplayOptions>(rows.map.propertiesJson, "properties_json");
  return document;
}

schema::MapsCompanion MapDocument::toRow() const {
  schema::MapsCompanion row;
  row.id = id;
  row.title = title;
  row.sourceFormat = enumName(sourceFormat);
  row.createdAt = createdAt;
  row.modifiedAt = modifiedAt;
  row.lastOpened = lastOpened;
  // Display options are written out in full, so a map loaded without a properties text gets one
  // holding the defaults once this row is saved.
  row.propertiesJson = std::optional<QString>(jsonText(displayOptions.toJson()));
  return row;
}

} // namespace corvane
