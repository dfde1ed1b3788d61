/*
 * Collects as JSON what the application wants to keep about a map and its nodes beside the
 * Freeplane XML. mapAppData() describes the map and one sheet, nodeAppData() describes one node
 * and can carry the map's object inside it, and appDataText() turns the result into text. Strings
 * pass through appDataString() or are converted node ids and enum names. Node data is sparse: a
 * key is left out where the value is a default or absent.
 */
#include "interchange/freeplane/freeplane_app_data.h"

#include "interchange/freeplane/freeplane_values.h"
#include "interchange/freeplane/xml_tree.h"

#include <QList>

#include <algorithm>
#include <numeric>

namespace corvane {

namespace {

// Ids are written in their file form, the same conversion that mergeBackupSheets() uses to look up
// old ids.
Json nodeIdList(const QStringList& ids) {
  Json list = Json::array();
  for (const QString& id : ids) list.push_back(freeplaneNodeId(id).toStdString());
  return list;
}

Json nameList(const QStringList& names) {
  Json list = Json::array();
  for (const QString& name : names) list.push_back(appDataString(name));
  return list;
}

bool hasAppDataShape(NodeShape shape) {
  return shape == NodeShape::bubble || shape == NodeShape::parallelogram || shape == NodeShape::callout;
}

bool isRoundOrSquare(ArrowType type) { return type == ArrowType::circle || type == ArrowType::square; }

// An invalid time is written as 0, which cannot be told apart from the epoch itself.
qint64 millisecondsSinceEpoch(const QDateTime& time) { return time.isValid() ? time.toMSecsSinceEpoch() : 0; }

// Sheets of one display order keep the document's order, so every sheet gets its own position.
qint64 sheetOrder(const MapDocument& document, const MapSheet& sheet) {
  // Sorts indexes rather than sheets. Display orders 5, 2, 5 sort to the indexes 1, 0, 2, so the
  // three sheets get the positions 1, 0 and 2.
  std::vector<qsizetype> order(document.sheets.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    return document.sheets[a].displayOrder < document.sheets[b].displayOrder;
  });
  for (size_t position = 0; position < order.size(); ++position) {
    if (document.sheets[order[position]].id == sheet.id) return qint64(position);
  }
  // A sheet that is not in the document gets 0, the same as the first sheet.
  return 0;
}

} // namespace

// A surrogate without its partner has no valid UTF-8 form, so it is dealt with before the
// conversion to the UTF-8 string that JSON holds.
Json appDataString(const QString& text) { return withoutLoneSurrogates(text).toStdString(); }

Json mapAppData(const MapDocument& document, const MapSheet& sheet) {
  Json map = Json::object();
  map["v"] = 1;
  map["mapId"] = appDataString(document.id);
  // The count covers the whole map although the object describes one sheet, so a single file tells
  // how many belong together.
  map["sheetCount"] = qint64(document.sheets.size());
  map["sheetOrder"] = sheetOrder(document, sheet);
  map["title"] = appDataString(document.title);
  map["sheetTitle"] = appDataString(sheet.title);
  map["sourceFormat"] = enumName(document.sourceFormat).toStdString();
  map["createdAt"] = millisecondsSinceEpoch(document.createdAt);
  map["modifiedAt"] = millisecondsSinceEpoch(document.modifiedAt);
  Json boundaries = Json::array();
  for (const MapBoundary& boundary : document.boundaries) {
    // Boundaries belong to a sheet and are filtered, while the named styles below belong to the
    // map and are written in full with every sheet. mergeBackupSheets() keeps one style for each
    // name.
    if (boundary.sheetId != sheet.id) continue;
    Json entry = Json::object();
    entry["nodeIds"] = nodeIdList(boundary.nodeIds);
    if (boundary.title) entry["title"] = appDataString(*boundary.title);
    if (boundary.style) entry["style"] = boundary.style->toJson();
    boundaries.push_back(std::move(entry));
  }
  map["boundaries"] = std::move(boundaries);
  Json styles = Json::array();
  for (const NamedStyle& style : document.namedStyles) {
    Json entry = Json::object();
    entry["name"] = appDataString(style.name);
    entry["style"] = style.style.toJson();
    styles.push_back(std::move(entry));
  }
  map["namedStyles"] = std::move(styles);
  return map;
}

Json nodeAppData(const NodeAppDataInput& input) {
  const MapNode& node = input.node;
  Json data = Json::object();
  // Also when the XML layer had to leave characters out of TEXT: the app data keeps them.
  if (node.text != node.text.trimmed() || xmlCharacters(node.text) != node.text) data["text"] = appDataString(node.text);
  if (hasAppDataShape(node.style.shape)) data["shape"] = enumName(node.style.shape).toStdString();
  // The test is for presence, not for the value, so a coordinate of 0 is written as well.
  if (node.positionX) data["x"] = *node.positionX;
  if (node.positionY) data["y"] = *node.positionY;
  if (node.positionManual) data["manual"] = true;
  if (node.nodeType != NodeType::normal) data["type"] = enumName(node.nodeType).toStdString();
  if (node.task) data["task"] = node.task->toJson();
  if (!node.summaryOf.isEmpty()) data["summaryOf"] = nodeIdList(node.summaryOf);
  if (node.localisedStyleRef) data["styleRef"] = appDataString(*node.localisedStyleRef);
  // One icon that is not built in is enough to write the whole list, built-in ones included, so
  // the order of the icons is kept.
  if (std::any_of(node.icons.begin(), node.icons.end(), [](const QString& icon) { return !freeplaneBuiltinIcon(icon); }))
    data["icons"] = nameList(node.icons);
  // The caller may set `noteCopy` only for a node that has a note, and `detailCopy` only for one
  // that has a detail, as the values are read without a test.
  if (input.noteCopy) data["note"] = appDataString(*node.noteHtml);
  if (input.detailCopy) data["detail"] = appDataString(*node.detailHtml);
  Json arrows = Json::array();
  for (qsizetype i = 0; i < input.outgoing.size(); ++i) {
    const RelationStyle& style = input.outgoing[i]->style;
    if (!isRoundOrSquare(style.startArrow) && !isRoundOrSquare(style.endArrow)) continue;
    Json arrow = Json::object();
    // The index is the position in `input.outgoing` and counts the relations skipped above: if
    // only the third of three has a round end, the single entry has "i" 2. Both ends are written
    // even when just one of them is round or square.
    arrow["i"] = qint64(i);
    arrow["s"] = enumName(style.startArrow).toStdString();
    arrow["e"] = enumName(style.endArrow).toStdString();
    arrows.push_back(std::move(arrow));
  }
  if (!arrows.empty()) data["arrows"] = std::move(arrows);
  if (input.map) data["map"] = *input.map;
  return data;
}

QString appDataText(const Json& data) {
  // Writes compact JSON with characters beyond ASCII left as they are; bytes that are not valid
  // UTF-8 are replaced instead of making dump() throw.
  std::string text = data.dump(-1, ' ', false, Json::error_handler_t::replace);
  // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8; no other character contains those bytes.
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // XML 1.0 does not allow these two characters, so they are written as JSON escapes, which a
    // JSON parser turns back into the same characters. They can occur only inside JSON strings,
    // where such an escape is valid. The length test keeps the look-ahead within the text.
    if (i + 2 < text.size() && uchar(text[i]) == 0xEF && uchar(text[i + 1]) == 0xBF &&
        (uchar(text[i + 2]) == 0xBE || uchar(text[i + 2]) == 0xBF)) {
      escaped += uchar(text[i + 2]) == 0xBE ? "\\ufffe" : "\\uffff";
      // Together with the loop's own step this passes all three bytes of the character.
      i += 2;
    } else {
      escaped += text[i];
    }
  }
  return QString::fromStdString(escaped);
}

} // namespace corvane
