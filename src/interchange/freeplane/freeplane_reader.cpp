/*
 * Reads the bytes of one ".mm" file into a map document with a single sheet, and answers two
 * smaller questions about such bytes. The XML is parsed strictly, the "map" object of the root
 * node's app data is looked up, and its presence steers the rest: it lifts the nesting limit,
 * supplies titles, times, styles and boundaries, and keeps the root's sides as stored. The node
 * reader does the work on the nodes, and its table of file IDs then resolves the boundaries. The
 * two query functions take the same route as far as the map object, but turn a format error into
 * "nothing there".
 */
#include "interchange/freeplane/freeplane_reader.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "interchange/freeplane/freeplane_node_reader.h"
#include "interchange/freeplane/import_rules.h"
#include "interchange/freeplane/xml_tree_read.h"
#include "interchange/strict_xml.h"

#include <QUuid>

#include <vector>

namespace corvane {

namespace {

// The deepest allowed level, with the root as level 0. The message in nestingLimitMessage spells
// the number out separately, so the two have to change together.
constexpr int nestingLimit = 512;

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Only a direct child of the document element counts, and the first one if there are several.
std::optional<XmlTree::Index> rootNodeOf(const ParsedXml& xml) { return firstChildElement(xml.tree, xml.root, u"node"); }

// The "map" object of the root node's app data.
std::optional<Json> mapDataOf(const ParsedXml& xml, std::optional<XmlTree::Index> rootNode) {
  if (!rootNode) return std::nullopt;
  const auto data = readNodeAppData(xml.tree, *rootNode);
  if (!data) return std::nullopt;
  const auto map = data->find("map");
  if (map == data->end() || !map->is_object()) return std::nullopt;
  // A copy is returned, since the parsed data it sits in ends with this function.
  return *map;
}

// All or nothing: the three members must be present, of the right type and agree with each other,
// or the file is not treated as part of a backup.
std::optional<BackupSheetInfo> backupInfoOf(const std::optional<Json>& map) {
  if (!map) return std::nullopt;
  const auto mapId = map->find("mapId");
  const auto count = map->find("sheetCount");
  const auto order = map->find("sheetOrder");
  if (mapId == map->end() || !mapId->is_string() || mapId->get_ref<const std::string&>().empty()) return std::nullopt;
  if (count == map->end() || !count->is_number_integer() || order == map->end() || !order->is_number_integer()) return std::nullopt;
  const qint64 sheetCount = count->get<qint64>();
  const qint64 sheetOrder = order->get<qint64>();
  // Orders count from zero, so with a sheetCount of 3 the orders 0, 1 and 2 are accepted and 3 is
  // not.
  if (sheetCount <= 0 || sheetOrder < 0 || sheetOrder >= sheetCount) return std::nullopt;
  return BackupSheetInfo{QString::fromStdString(mapId->get<std::string>()), sheetCount, sheetOrder};
}

std::optional<QString> jsonTextMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Expects whole milliseconds since 1970. A missing member, a fraction, a string or a time beyond
// the calendar gives the fallback.
QDateTime jsonTime(const Json& object, const char* key, const QDateTime& fallback) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return fallback;
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(it->get<qint64>());
  return time.isValid() ? time : fallback;
}

// The style hook of the map: on the map element, else on the root node.
std::optional<XmlTree::Index> styleHookOf(const XmlTree& tree, XmlTree::Index map, std::optional<XmlTree::Index> rootNode) {
  // The order of this list is the precedence: a MapStyle hook on the map element hides one on the
  // root node. The root may be absent, as this runs before the caller has insisted on one.
  for (const auto parent : {std::optional<XmlTree::Index>(map), rootNode}) {
    if (!parent) continue;
    for (const auto hook : childElements(tree, *parent, u"hook")) {
      if (xmlAttribute(tree, hook, u"NAME") == QStringLiteral("MapStyle")) return hook;
    }
  }
  return std::nullopt;
}

MapDisplayOptions displayOptionsOf(const XmlTree& tree, std::optional<XmlTree::Index> hook) {
  MapDisplayOptions options;
  const auto properties = hook ? firstChildElement(tree, *hook, u"properties") : std::nullopt;
  // Without a hook or properties, the defaults of MapDisplayOptions stand.
  if (!properties) return options;
  const auto text = [&](QStringView name) { return xmlAttribute(tree, *properties, name); };
  if (const auto colors = text(u"edgeColorConfiguration")) options.edgeColorConfiguration = colors->split(u',', Qt::SkipEmptyParts);
  // The direction of each comparison sets what an absent attribute means. Options compared with
  // "true" are off unless switched on, while those compared with "false" or "HIDE" are on unless
  // switched off.
  options.autoCompactLayout = text(u"auto_compact_layout") == QStringLiteral("true");
  options.showNoteIcons = text(u"show_note_icons") != QStringLiteral("false");
  options.showIconsBesideNodes = text(u"show_icons") != QStringLiteral("HIDE");
  options.showTagsUnderNodes = text(u"show_tags") != QStringLiteral("HIDE");
  options.fitToViewport = text(u"fit_to_viewport") == QStringLiteral("true");
  return options;
}

QList<NamedStyle> fileStylesOf(const XmlTree& tree, std::optional<XmlTree::Index> hook, const QString& mapId) {
  QList<NamedStyle> styles;
  if (!hook) return styles;
  // Style nodes are searched at any depth below the hook, not only among its children.
  for (const auto element : descendantElements(tree, *hook, u"stylenode")) {
    const auto name = xmlAttribute(tree, element, u"LOCALIZED_TEXT");
    // A style without LOCALIZED_TEXT has no name to be referred to by, so it is left out.
    if (!name) continue;
    NodeStyle style;
    style.shape = nodeShapeFromFreeplane(xmlAttribute(tree, element, u"STYLE"));
    style.color = xmlAttribute(tree, element, u"COLOR");
    style.backgroundColor = xmlAttribute(tree, element, u"BACKGROUND_COLOR");
    if (const auto font = firstChildElement(tree, element, u"font")) {
      style.fontFamily = xmlAttribute(tree, *font, u"NAME");
      style.fontSize = parseDecimal(xmlAttribute(tree, *font, u"SIZE"));
      style.bold = xmlFlag(tree, *font, u"BOLD");
      style.italic = xmlFlag(tree, *font, u"ITALIC");
    }
    styles.append(NamedStyle{newId(), mapId, *name, style});
  }
  return styles;
}

// The list member of the map data; an entry that is not an object fails the file.
std::vector<const Json*> objectEntries(const Json& map, const char* key) {
  // The pointers look into `map`, which must outlive the result and stay unchanged. A missing
  // list, or a member that is no array, gives no entries.
  std::vector<const Json*> entries;
  const auto list = map.find(key);
  if (list == map.end() || !list->is_array()) return entries;
  for (const Json& entry : *list) {
    if (!entry.is_object()) throw FormatException(QStringLiteral("An entry of \"%1\" in the map data is not an object").arg(QLatin1String(key)));
    entries.push_back(&entry);
  }
  return entries;
}

// Adds to the styles already taken from the file's hook instead of replacing them. An entry
// without a name or style object is skipped, though one that is no object at all fails the import.
void addMapDataStyles(const Json& map, MapDocument& document) {
  for (const Json* entry : objectEntries(map, "namedStyles")) {
    const auto name = jsonTextMember(*entry, "name");
    const auto style = entry->find("style");
    if (!name || style == entry->end() || !style->is_object()) continue;
    document.namedStyles.append(NamedStyle{newId(), document.id, *name, NodeStyle::fromJson(*style)});
  }
}

// Boundaries name their nodes by file ID, so this needs the table that assignIds filled.
void addMapDataBoundaries(const Json& map, const QString& sheetId, const QHash<QString, QString>& fileIds, MapDocument& document) {
  for (const Json* entry : objectEntries(map, "boundaries")) {
    MapBoundary boundary{newId(), document.id, sheetId, {}, jsonTextMember(*entry, "title"), std::nullopt};
    if (const auto ids = entry->find("nodeIds"); ids != entry->end() && ids->is_array()) {
      for (const QString& id : readTextList(*ids, QStringLiteral("nodeIds"))) {
        // An ID that no node in the file has is dropped, and the boundary itself is kept even if
        // no ids remain.
        if (const auto it = fileIds.constFind(id); it != fileIds.constEnd()) boundary.nodeIds.append(*it);
      }
    }
    if (const auto style = entry->find("style"); style != entry->end() && style->is_object()) boundary.style = NodeStyle::fromJson(*style);
    document.boundaries.append(std::move(boundary));
  }
}

} // namespace

QString nestingLimitMessage() {
  return QStringLiteral("This mind map nests more than 512 levels deep, which no editor produces — the file is damaged or not a mind map.");
}

// Builds the whole document or throws a FormatException for a file without a root node, nested too
// deep without map data, or with malformed map data entries. Sheet, style and boundary ids are new
// on each call; only the document id can come from the file.
ImportedDocument readFreeplaneDocument(const QByteArray& bytes, const QString& fileName) {
  const ParsedXml xml = parseStrictXml(bytes);
  const XmlTree& tree = xml.tree;
  const auto rootNode = rootNodeOf(xml);
  const std::optional<Json> map = mapDataOf(xml, rootNode);
  ImportedDocument imported;
  imported.backup = backupInfoOf(map);
  imported.hasMapData = map.has_value();

  MapDocument& document = imported.document;
  // The id has to be settled first, because styles, nodes, relations and the sheet all carry it. A
  // backup keeps its stored map id, so its sheets read one by one come out under the same map.
  document.id = imported.backup ? imported.backup->mapId : newId();
  const QDateTime readTime = QDateTime::currentDateTime();
  const auto hook = styleHookOf(tree, xml.root, rootNode);
  document.displayOptions = displayOptionsOf(tree, hook);
  document.namedStyles = fileStylesOf(tree, hook, document.id);
  // From here on the root is dereferenced without further checks.
  if (!rootNode) throw FormatException(QStringLiteral("No root node in .mm file"));

  const QString sheetId = newId();
  // A backup holds a legal map of any depth; other files keep the limit no editor reaches.
  FreeplaneNodeReader reader(tree, {document.id, sheetId, readTime, map.has_value()});
  // Ids come before nodes, as links and relations may point forward. A missing limit switches the
  // depth check off.
  reader.assignIds(*rootNode, map ? std::nullopt : std::optional<int>(nestingLimit), nestingLimitMessage());
  const QString rootId = reader.readTree(*rootNode);
  imported.fileIds = reader.fileIds();
  reader.logDropped();

  // The reader lists nodes parent first, so the front one is the root.
  const MapNode& root = reader.nodes().front();
  const auto mapTitle = map ? jsonTextMember(*map, "title") : std::nullopt;
  // The title falls back in steps: the map data's title, even an empty one, then the root's text,
  // then a title made from the file name.
  document.title = mapTitle ? *mapTitle : !root.text.isEmpty() ? root.text : titleFromFileName(fileName);
  const auto sheetTitle = map ? jsonTextMember(*map, "sheetTitle") : std::nullopt;
  // A sheet without a title of its own takes the document's title, so that must be set before this
  // line. Outside a backup the sheet is first, at order 0.
  document.sheets = {MapSheet{sheetId, document.id, sheetTitle.value_or(document.title), rootId,
                              imported.backup ? imported.backup->sheetOrder : 0}};
  document.relations = reader.relations();
  if (!map) {
    document.sourceFormat = SourceFormat::freeplane;
    document.createdAt = readTime;
    document.modifiedAt = readTime;
    // Sides are balanced only for files without map data; for the others the sides read from the
    // file are kept.
    document.nodes = balanceImportedRootSides(reader.nodes(), rootId);
    return imported;
  }
  const auto format = jsonTextMember(*map, "sourceFormat");
  // Both a missing and an unknown format name end up as freeplane.
  document.sourceFormat = format ? enumFromName(*format, SourceFormat::freeplane) : SourceFormat::freeplane;
  document.createdAt = jsonTime(*map, "createdAt", readTime);
  document.modifiedAt = jsonTime(*map, "modifiedAt", readTime);
  document.nodes = reader.nodes();
  addMapDataStyles(*map, document);
  // The node ids put into the boundaries are those of the nodes built above, since both come from
  // the same table.
  addMapDataBoundaries(*map, sheetId, imported.fileIds, document);
  return imported;
}

namespace {

// Parses the whole file just to reach the map object. A format error means no map data; any other
// exception still goes to the caller.
std::optional<Json> mapDataOfBytes(const QByteArray& bytes) {
  try {
    const ParsedXml xml = parseStrictXml(bytes);
    return mapDataOf(xml, rootNodeOf(xml));
  } catch (const FormatException&) {
    return std::nullopt;
  }
}

} // namespace

// Stricter than hasMapAppData: a map object holding only a title makes that one true, yet gives no
// backup info here.
std::optional<BackupSheetInfo> readBackupSheetInfo(const QByteArray& bytes) { return backupInfoOf(mapDataOfBytes(bytes)); }

bool hasMapAppData(const QByteArray& bytes) { return mapDataOfBytes(bytes).has_value(); }

} // namespace corvane
