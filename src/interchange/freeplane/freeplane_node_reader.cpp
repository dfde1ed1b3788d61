/*
 * Turns the `node` elements of a parsed sheet into map nodes and relations, in two walks over the
 * same tree. The first walk, assignIds, gives each distinct file ID a new id; the second,
 * readTree, builds the nodes and looks those ids up for links, relations and summaries, so it must
 * run after the first. For one node, the XML attributes and children are read first and the JSON
 * of its `corvane` child is laid over them last, so a usable value there wins. Links and relations
 * that cannot be kept are counted during the second walk, and logDropped reports the totals
 * afterwards.
 */
#include "interchange/freeplane/freeplane_node_reader.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "interchange/freeplane/rich_content.h"
#include "interchange/freeplane/xml_tree_read.h"
#include "model/node_links.h"

#include <QUuid>

#include <vector>

namespace corvane {

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Markup held as text (older FreeMind writes html into TEXT): its words when it parses as XML.
QString markupText(const QString& trimmed) {
  // The wrapper element lets text with several top-level pieces parse as one tree: "<b>a</b> c"
  // has no single root of its own. Text that does not parse, or that parses to no words, comes
  // back unchanged, so a node never loses its text here.
  const auto parsed = tryParseXmlElement(QStringLiteral("<root>") + trimmed + QStringLiteral("</root>"));
  if (!parsed) return trimmed;
  const QString text = xmlTextContent(parsed->tree, parsed->root).simplified();
  return text.isEmpty() ? trimmed : text;
}

// A note or detail: the html as written, or a plain text child as markup of that text.
std::optional<QString> storedRichContent(const XmlTree& tree, XmlTree::Index richContent) {
  // An html child decides the result even when a text child stands beside it.
  if (const auto html = firstChildElement(tree, richContent, u"html")) return richContentInnerHtml(tree, *html);
  if (const auto text = firstChildElement(tree, richContent, u"text")) {
    const QString plain = xmlTextContent(tree, *text).trimmed();
    // Escaping comes before the line breaks are put in; the other way round the inserted tags
    // would be escaped too. "a<b", a newline and "c" become "a&lt;b<br>c".
    if (!plain.isEmpty()) return escapeXmlText(plain).replace(u'\n', QStringLiteral("<br>"));
  }
  // None also covers a text child of nothing but white space, so the node then has no note or
  // detail rather than an empty one.
  return std::nullopt;
}

// Reads an enum member by name and tells an unknown name apart from the default value.
// enumFromName falls back to E{} for a name it does not know, so the value is turned back into its
// name and compared: an unknown name does not survive the round trip and gives none, while the
// default's own name does.
template <MapEnum E>
std::optional<E> namedValue(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end() || !it->is_string()) return std::nullopt;
  const QString name = QString::fromStdString(it->get<std::string>());
  const E value = enumFromName(name, E{});
  if (enumName(value) != name) return std::nullopt;
  return value;
}

// An empty string counts as present, so it can replace a value read from the XML; a missing member
// or one of another type gives none.
std::optional<QString> textMember(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Integers and fractions are both taken; a number written as a string is not.
std::optional<double> numberMember(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// The pointer looks into `data`, so it is good only while that object lives unchanged. Null stands
// for a missing member as well as for one that is not an array.
const Json* listMember(const Json& data, const char* key) {
  const auto it = data.find(key);
  return it != data.end() && it->is_array() ? &*it : nullptr;
}

// Joins both ways a file can hold tags, the TAGS attribute (one tag per line) and the `tag`
// children of a `tags` group. Order of first appearance is kept and repeats are dropped across
// both: TAGS with the lines "a", " b " and "a", plus a child "b", gives "a", "b".
QStringList tagsOf(const XmlTree& tree, XmlTree::Index element) {
  QStringList tags;
  const auto take = [&tags](const QString& part) {
    const QString tag = part.trimmed();
    if (!tag.isEmpty() && !tags.contains(tag)) tags.append(tag);
  };
  if (const auto text = xmlAttribute(tree, element, u"TAGS")) {
    for (const QString& part : text->split(u'\n')) take(part);
  }
  if (const auto group = firstChildElement(tree, element, u"tags")) {
    for (const auto tag : childElements(tree, *group, u"tag")) take(xmlTextContent(tree, tag));
  }
  return tags;
}

} // namespace

std::optional<Json> readNodeAppData(const XmlTree& tree, XmlTree::Index node) {
  const auto element = firstChildElement(tree, node, u"corvane");
  if (!element) return std::nullopt;
  const auto text = xmlAttribute(tree, *element, u"DATA");
  if (!text) return std::nullopt;
  // With exceptions switched off, broken JSON yields a discarded value instead of a throw. That
  // value is no object, so the check below covers it, and a node with damaged app data is still
  // read from its XML.
  Json data = Json::parse(text->toStdString(), nullptr, false);
  if (!data.is_object()) return std::nullopt;
  return data;
}

std::optional<QString> richContentToText(const XmlTree& tree, XmlTree::Index richContent) {
  if (const auto html = firstChildElement(tree, richContent, u"html")) {
    // The head's title is no part of what the node says.
    const auto body = firstChildElement(tree, *html, u"body");
    // Without a body the whole html element is searched for words. If it has none, control goes on
    // to the text child below instead of returning.
    const QString text = xmlTextContent(tree, body.value_or(*html)).simplified();
    if (!text.isEmpty()) return text;
  }
  const auto child = firstChildElement(tree, richContent, u"text");
  if (!child) return std::nullopt;
  const QString text = xmlTextContent(tree, *child).trimmed();
  if (text.isEmpty()) return std::nullopt;
  // Only text with a "<" is worth parsing as markup; other text keeps its inner line breaks, which
  // markupText would fold into single spaces.
  return text.contains(u'<') ? markupText(text) : text;
}

// Walks the tree in document order and fills ids_ and firstHolder_ together, so both have the same
// keys. A repeated ID keeps the id and holder of its first node, and references to it lead there.
// Nodes without an ID get nothing here; idOf gives them an id later.
void FreeplaneNodeReader::assignIds(XmlTree::Index rootNode, std::optional<int> depthLimit, const QString& limitMessage) {
  std::vector<std::pair<XmlTree::Index, int>> stack{{rootNode, 0}};
  while (!stack.empty()) {
    const auto [element, depth] = stack.back();
    stack.pop_back();
    // The root has depth 0 and the limit itself is still allowed: with a limit of 512, a node at
    // depth 512 passes and one at 513 ends the import.
    if (depthLimit && depth > *depthLimit) throw FormatException(limitMessage);
    if (const auto id = xmlAttribute(tree_, element, u"ID"); id && !ids_.contains(*id)) {
      ids_.insert(*id, newId());
      firstHolder_.insert(*id, element);
    }
    // Children go on in reverse so they come off in document order: the first node of an ID is
    // the one met first in the file.
    const auto children = childElements(tree_, element, u"node");
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back({*child, depth + 1});
  }
}

// Builds nodes parent first, so a parent's id exists before its children are read and the list
// ends up in document order. The walk has no depth check of its own and relies on assignIds having
// gone over the same tree. The result is the front of nodes_, which is this root only if the list
// was empty at the start.
QString FreeplaneNodeReader::readTree(XmlTree::Index rootNode) {
  struct Step {
    XmlTree::Index element;
    std::optional<QString> parentId;
  };
  // The root alone starts without a parent id.
  std::vector<Step> stack{{rootNode, std::nullopt}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    // This reference points into the list and holds only until the next node is added. The
    // children's steps therefore take a copy of the id, not the reference.
    const MapNode& node = nodes_.emplace_back(readNode(step.element, step.parentId));
    const auto children = childElements(tree_, step.element, u"node");
    // Pushed in reverse so that siblings come off the stack in file order.
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back({*child, node.id});
  }
  return nodes_.front().id;
}

// Stays silent when both counts are zero; otherwise one warning carries both, even if one of them
// is zero.
void FreeplaneNodeReader::logDropped() const {
  if (droppedLinks_ == 0 && droppedRelations_ == 0) return;
  Log::warn(QStringLiteral("[import] left out links that open nothing in the map and relations to no node"),
            {CountLogField(QStringLiteral("links"), droppedLinks_), CountLogField(QStringLiteral("relations"), droppedRelations_)});
}

// Only the first node of an ID keeps the id that references resolve to; later ones get their
// own, since one id names one row.
QString FreeplaneNodeReader::idOf(XmlTree::Index element) const {
  // For an element without an ID, or a later holder of a repeated one, every call makes a
  // different id. It must be asked once per node and the answer passed on, as readTree does with
  // the parent id.
  const auto id = xmlAttribute(tree_, element, u"ID");
  if (id && firstHolder_.value(*id, -1) == element) return ids_.value(*id);
  return newId();
}

std::optional<QString> FreeplaneNodeReader::linkOf(XmlTree::Index element) {
  const auto link = xmlAttribute(tree_, element, u"LINK");
  if (!link) return std::nullopt;
  // A "#" link to a known file ID becomes "node:" plus the new id, also when the target comes
  // later in the file. A "#" link to an unknown ID falls through to normaliseLink like any other
  // address, and is counted as dropped if that gives none.
  if (link->startsWith(u'#')) {
    if (const auto it = ids_.constFind(link->mid(1)); it != ids_.constEnd()) return QStringLiteral("node:") + *it;
  }
  const auto kept = normaliseLink(link);
  if (!kept) ++droppedLinks_;
  return kept;
}

MapNode FreeplaneNodeReader::readNode(XmlTree::Index element, const std::optional<QString>& parentId) {
  MapNode node;
  node.id = idOf(element);
  node.mapId = context_.mapId;
  node.sheetId = context_.sheetId;
  node.parentId = parentId;
  // Relations are read before the app data because its "arrows" entries refer to them by position;
  // the returned indexes make that lookup possible.
  const std::vector<qsizetype> nodeRelations = readRelations(element, node.id);

  const QString text = xmlAttribute(tree_, element, u"TEXT").value_or(QString()).trimmed();
  if (!text.isEmpty()) {
    // Text that starts with "<html" is taken for markup only in a sheet without map data. In a
    // sheet that has it, such text is what the node literally says and stays as it is.
    node.text = !context_.hasMapData && text.startsWith(QLatin1String("<html")) ? markupText(text) : text;
  }
  for (const auto rich : childElements(tree_, element, u"richcontent")) {
    const auto type = xmlAttribute(tree_, rich, u"TYPE");
    // Rich text of type NODE is used only when TEXT gave nothing, and the first one that yields
    // words wins. For NOTE and DETAILS the last one of its type stands.
    if (type == QStringLiteral("NODE") && node.text.isEmpty()) node.text = richContentToText(tree_, rich).value_or(QString());
    if (type == QStringLiteral("NOTE")) node.noteHtml = storedRichContent(tree_, rich);
    if (type == QStringLiteral("DETAILS")) node.detailHtml = storedRichContent(tree_, rich);
  }
  for (const auto hook : childElements(tree_, element, u"hook")) {
    if (xmlAttribute(tree_, hook, u"NAME") != QStringLiteral("ExternalObject")) continue;
    node.imageRef = xmlAttribute(tree_, hook, u"URI");
    // The first ExternalObject hook settles the image, even when it has no URI.
    break;
  }
  node.link = linkOf(element);
  node.collapsed = xmlFlag(tree_, element, u"FOLDED");
  node.positionSide = positionSideFromFreeplane(xmlAttribute(tree_, element, u"POSITION"));
  const auto cloud = firstChildElement(tree_, element, u"cloud");
  // A fork node with a cloud is read as floating; a valid "type" in the app data can still change
  // that below.
  if (cloud && xmlAttribute(tree_, element, u"STYLE") == QStringLiteral("fork")) node.nodeType = NodeType::floating;
  node.createdAt = timeOf(element, u"CREATED");
  node.modifiedAt = timeOf(element, u"MODIFIED");
  node.style = styleOf(element);
  if (const auto edge = firstChildElement(tree_, element, u"edge")) {
    node.edgeStyle = EdgeStyle{edgeStyleFromFreeplane(xmlAttribute(tree_, *edge, u"STYLE")), xmlAttribute(tree_, *edge, u"COLOR"),
                               parseDecimal(xmlAttribute(tree_, *edge, u"WIDTH")), dashFromFreeplane(xmlAttribute(tree_, *edge, u"DASH"))};
  }
  for (const auto icon : childElements(tree_, element, u"icon")) {
    const auto builtin = xmlAttribute(tree_, icon, u"BUILTIN");
    if (!builtin || builtin->isEmpty()) continue;
    // Icons with no counterpart in the table are left out here. An "icons" list in the app data
    // later replaces this whole list.
    if (const auto name = freeplaneIconName(*builtin)) node.icons.append(*name);
  }
  node.tags = tagsOf(tree_, element);
  for (const auto attribute : childElements(tree_, element, u"attribute"))
    node.attributes.append({xmlAttribute(tree_, attribute, u"NAME").value_or(QString()), xmlAttribute(tree_, attribute, u"VALUE").value_or(QString())});
  if (cloud) node.cloud = NodeCloud{xmlAttribute(tree_, *cloud, u"COLOR"), cloudShapeFromFreeplane(xmlAttribute(tree_, *cloud, u"SHAPE"))};
  node.localisedStyleRef = xmlAttribute(tree_, element, u"LOCALIZED_STYLE_REF");
  // Must stay last: it overwrites fields set above, and any of those steps placed after it would
  // undo the exact values.
  if (const auto data = readNodeAppData(tree_, element)) applyAppData(*data, node, nodeRelations);
  return node;
}

// The relations of the node's arrowlinks; each arrowlink's place in the list holds the index of
// its relation, or -1 for one that is not kept.
std::vector<qsizetype> FreeplaneNodeReader::readRelations(XmlTree::Index element, const QString& sourceId) {
  std::vector<qsizetype> indexes;
  for (const auto arrowLink : childElements(tree_, element, u"arrowlink")) {
    // An arrowlink without DESTINATION takes no place in the list and is not counted as dropped.
    if (!xmlAttribute(tree_, arrowLink, u"DESTINATION")) continue;
    auto relation = readRelation(arrowLink, sourceId);
    if (!relation) {
      ++droppedRelations_;
      // The placeholder keeps later positions in step. With four relations already stored and
      // three arrowlinks, the second to an unknown node, the result is 4, -1, 5.
      indexes.push_back(-1);
      continue;
    }
    // The index is taken before the append, so it is the place the relation is about to get in the
    // list shared by all nodes of the sheet.
    indexes.push_back(relations_.size());
    relations_.append(std::move(*relation));
  }
  return indexes;
}

std::optional<MapRelation> FreeplaneNodeReader::readRelation(XmlTree::Index arrowLink, const QString& sourceId) {
  // The caller has checked that DESTINATION is present, as it is dereferenced unchecked. The
  // lookup works for targets further down the file because assignIds has seen them all.
  const auto target = ids_.constFind(*xmlAttribute(tree_, arrowLink, u"DESTINATION"));
  if (target == ids_.constEnd()) return std::nullopt;
  const auto text = [&](QStringView name) { return xmlAttribute(tree_, arrowLink, name); };
  RelationStyle style;
  style.shape = relationShapeFromFreeplane(text(u"SHAPE"));
  style.color = text(u"COLOR");
  style.width = parseDecimal(text(u"WIDTH"));
  style.transparency = parseInteger(text(u"TRANSPARENCY")).value_or(200);
  style.dash = relationDashFromFreeplane(text(u"DASH"));
  style.startArrow = arrowTypeFromFreeplane(text(u"STARTARROW"));
  style.endArrow = arrowTypeFromFreeplane(text(u"ENDARROW"));
  style.labelFontSize = parseDecimal(text(u"FONT_SIZE"));
  style.labelFontFamily = text(u"FONT_FAMILY");
  return MapRelation{newId(), context_.mapId, context_.sheetId, sourceId, *target, text(u"MIDDLE_LABEL"), style};
}

NodeStyle FreeplaneNodeReader::styleOf(XmlTree::Index element) const {
  const auto text = [&](QStringView name) { return xmlAttribute(tree_, element, name); };
  NodeStyle style;
  style.shape = nodeShapeFromFreeplane(text(u"STYLE"));
  style.color = text(u"COLOR");
  style.backgroundColor = text(u"BACKGROUND_COLOR");
  style.borderColor = text(u"BORDER_COLOR");
  style.borderDash = dashFromFreeplane(text(u"BORDER_DASH"));
  style.borderWidth = parseFreeplaneLength(text(u"BORDER_WIDTH"));
  style.borderWidthLikeEdge = xmlFlag(tree_, element, u"BORDER_WIDTH_LIKE_EDGE");
  style.borderColorLikeEdge = xmlFlag(tree_, element, u"BORDER_COLOR_LIKE_EDGE");
  style.borderDashLikeEdge = xmlFlag(tree_, element, u"BORDER_DASH_LIKE_EDGE");
  // Without a font child the font fields keep the defaults of NodeStyle.
  if (const auto font = firstChildElement(tree_, element, u"font")) {
    style.fontFamily = xmlAttribute(tree_, *font, u"NAME");
    style.fontSize = parseDecimal(xmlAttribute(tree_, *font, u"SIZE"));
    style.bold = xmlFlag(tree_, *font, u"BOLD");
    style.italic = xmlFlag(tree_, *font, u"ITALIC");
    style.strikethrough = xmlFlag(tree_, *font, u"STRIKETHROUGH");
    style.underline = xmlFlag(tree_, *font, u"UNDERLINED");
  }
  style.textAlign = textAlignFromFreeplane(text(u"TEXT_ALIGN"));
  // Lengths are brought to points, so a MAX_WIDTH of "10 cm" is held as about 283.46; an
  // unreadable one becomes none.
  style.maxWidth = parseFreeplaneLength(text(u"MAX_WIDTH"));
  style.minWidth = parseFreeplaneLength(text(u"MIN_WIDTH"));
  style.uniformShape = xmlFlag(tree_, element, u"UNIFORM_SHAPE");
  style.vgapQuantity = parseFreeplaneLength(text(u"VGAP_QUANTITY"));
  style.horizontalMargin = parseFreeplaneLength(text(u"SHAPE_HORIZONTAL_MARGIN"));
  style.verticalMargin = parseFreeplaneLength(text(u"SHAPE_VERTICAL_MARGIN"));
  style.iconSize = parseFreeplaneLength(text(u"ICON_SIZE"));
  return style;
}

// Milliseconds since 1970, earlier times included; only a missing, unreadable or zero value,
// or one beyond the calendar, takes the time of reading.
QDateTime FreeplaneNodeReader::timeOf(XmlTree::Index element, QStringView name) const {
  const auto milliseconds = parseInteger(xmlAttribute(tree_, element, name));
  // Negative values pass this check: -86400000 is one day before the start of 1970.
  if (!milliseconds || *milliseconds == 0) return context_.readTime;
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(*milliseconds);
  return time.isValid() ? time : context_.readTime;
}

// Lays the app data over a node already read from XML. A missing member, or one of the wrong type,
// leaves the XML value in place, whereas an entry of "arrows" that is no object fails the whole
// import.
void FreeplaneNodeReader::applyAppData(const Json& data, MapNode& node, const std::vector<qsizetype>& nodeRelations) {
  if (const auto text = textMember(data, "text")) node.text = *text;
  if (const auto shape = namedValue<NodeShape>(data, "shape")) node.style.shape = *shape;
  if (const auto x = numberMember(data, "x")) node.positionX = x;
  if (const auto y = numberMember(data, "y")) node.positionY = y;
  // Can only switch the flag on; false or a missing member changes nothing.
  if (const auto manual = data.find("manual"); manual != data.end() && manual->is_boolean() && manual->get<bool>()) node.positionManual = true;
  if (const auto type = namedValue<NodeType>(data, "type")) node.nodeType = *type;
  if (const auto task = data.find("task"); task != data.end() && task->is_object()) node.task = NodeTask::fromJson(*task);
  if (const Json* summary = listMember(data, "summaryOf")) {
    for (const QString& id : readTextList(*summary, QStringLiteral("summaryOf"))) {
      // The list names file IDs, so each is translated to its new id, and those no node carries
      // are left out.
      if (const auto it = ids_.constFind(id); it != ids_.constEnd()) node.summaryOf.append(*it);
    }
  }
  if (const auto styleRef = textMember(data, "styleRef")) node.localisedStyleRef = styleRef;
  if (const Json* icons = listMember(data, "icons")) node.icons = readTextList(*icons, QStringLiteral("icons"));
  if (const auto note = textMember(data, "note")) node.noteHtml = note;
  if (const auto detail = textMember(data, "detail")) node.detailHtml = detail;
  const Json* arrows = listMember(data, "arrows");
  if (!arrows) return;
  for (const Json& arrow : *arrows) {
    if (!arrow.is_object()) throw FormatException(QStringLiteral("An entry of \"arrows\" in the app data is not an object"));
    const auto i = arrow.find("i");
    // Negative numbers are refused before the cast to an unsigned type, where -1 would turn into a
    // huge position.
    if (i == arrow.end() || !i->is_number_integer() || i->get<qint64>() < 0) continue;
    const auto position = size_t(i->get<qint64>());
    // "i" counts the node's arrowlinks, not the sheet's relations. With the indexes 4, -1, 5, an
    // "i" of 2 reaches relation 5, while 1 (not kept) and 3 (past the end) are skipped.
    if (position >= nodeRelations.size() || nodeRelations[position] < 0) continue;
    RelationStyle& style = relations_[nodeRelations[position]].style;
    if (const auto start = namedValue<ArrowType>(arrow, "s")) style.startArrow = *start;
    if (const auto end = namedValue<ArrowType>(arrow, "e")) style.endArrow = *end;
  }
}

} // namespace corvane
