#include "ai/map/edits/map_edit_readings.h"

#include "ai/map/edits/edit_json.h"
#include "ai/map/edits/map_edit_limits.h"
#include "ai/map/edits/map_edit_parse.h"
#include "ai/map/edits/map_edits_block.h"
#include "ai/providers/json/json_repair.h"
#include "app/log/errors.h"
#include "app/log/log.h"

#include <QRegularExpression>
#include <QSet>

#include <string>
#include <utility>
#include <vector>

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

// The reading each profile's replies get. A profile without a row is read by the default reading;
// a model family earns a row once its replies are seen to need another one.
const std::pair<const ModelFamilyProfile*, MapEditReading> kChosenReadings[] = {
    {&defaultModelProfile(), MapEditReading::standard},
};

const std::vector<std::string>& knownKeys() {
  static const std::vector<std::string> keys{"action", "nodeId", "parentId", "tempId", "text", "url"};
  return keys;
}

QString readPart(const QString& reply) {
  if (reply.size() <= kMapEditReplyLimit) return reply;
  Log::warn(QStringLiteral("[edits] reply is over the limit; its start was read"),
            {CharCountLogField(QStringLiteral("reply"), reply), CountLogField(QStringLiteral("limit"), kMapEditReplyLimit)});
  return reply.left(kMapEditReplyLimit);
}

std::string utf8(const QString& text) { return text.toStdString(); }
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// One of the byte-level JSON repairs applied to the text; most replies need none, and then the
// text is kept rather than converted back.
QString repairedBy(const QString& text, std::string (*repair)(std::string_view)) {
  const std::string bytes = utf8(text);
  const std::string repaired = repair(bytes);
  return repaired == bytes ? text : fromUtf8(repaired);
}

std::optional<MapEdits> standardElseScan(const QString& text) {
  const std::string bytes = utf8(text);
  BlockDecoder blocks;
  // One pass over the text tells whether its first object ever closes; a reply cut short is then
  // not parsed whole only to fail before the element scan reads it.
  blocks.balanced(bytes, '{', '}');
  if (auto edits = readMapEditsStandard(text, bytes, blocks)) return edits;
  return scanMapEditElements(bytes);
}

QString normalisedForDefault(QString text) {
  static const QRegularExpression editsKey(QStringLiteral("\"mapedits\""), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression equalsKey(QStringLiteral("\"(action|nodeId|parentId|tempId|text|url)=\""));
  static const QRegularExpression bareId(
      QStringLiteral("(\"(?:parentId|nodeId|tempId|sourceId|targetId)\"\\s*:\\s*)([0-9A-Za-z][0-9A-Za-z_-]*)(\\s*[,}\\]])"));
  text.replace(editsKey, QStringLiteral("\"mapEdits\""));
  // Few replies have the pair at all; a plain search is far cheaper than the expression.
  if (text.contains(u"=\"")) text.replace(equalsKey, QStringLiteral("\"\\1\":\""));
  text.replace(bareId, QStringLiteral("\\1\"\\2\"\\3"));
  return text;
}

// The first balanced value that opens with `open`, decoded, when it is of that kind.
const Json* firstDecoded(std::string_view text, char open, char close, BlockDecoder& blocks) {
  const auto found = blocks.balanced(text, open, close);
  if (!found) return nullptr;
  const auto& decoded = blocks.json(*found);
  if (!decoded || decoded->is_object() != (open == '{') || decoded->is_array() != (open == '[')) return nullptr;
  return &*decoded;
}

const Json* member(const Json* object, const char* key, bool (Json::*kind)() const noexcept) {
  if (!object) return nullptr;
  const auto found = object->find(key);
  return found != object->end() && ((*found).*kind)() ? &*found : nullptr;
}

// {"response": {"mapEdits": [...]}}: every edit object that parses, checked or not, even none.
std::optional<MapEdits> readWrapped(const Json* firstObject) {
  const Json* response = member(firstObject, "response", &Json::is_object);
  const Json* list = member(response, "mapEdits", &Json::is_array);
  if (!list) return std::nullopt;
  MapEdits edits;
  for (const Json& element : *list) {
    if (!element.is_object()) continue;
    MapEditRefusal refusal;
    if (auto edit = tryParseMapEdit(element, refusal)) edits.append(std::move(*edit));
  }
  return edits;
}

// A value the lenient parse cannot take ends the fallback with nothing.
std::optional<MapEdits> leniently(const Json* list) {
  if (!list) return std::nullopt;
  MapEdits edits;
  try {
    for (const Json& element : *list) {
      if (!element.is_object()) continue;
      if (auto edit = parseMapEditLenient(element); edit && edit->isComplete()) edits.append(std::move(*edit));
    }
  } catch (const FormatException&) {
    return std::nullopt;
  }
  if (edits.isEmpty()) return std::nullopt;
  return edits;
}

std::optional<MapEdits> readLenientObject(const Json* firstObject) {
  return leniently(member(firstObject, "mapEdits", &Json::is_array));
}

std::optional<MapEdits> readLenientArray(std::string_view text, BlockDecoder& blocks) {
  return leniently(firstDecoded(text, '[', ']', blocks));
}

QString withoutStrayQuotes(QString text) {
  static const QRegularExpression strayQuote(QStringLiteral("\\},\\s*\"(\\s*)(?=\\{)"));
  return text.replace(strayQuote, QStringLiteral("},\\1"));
}

QString withClosingQuotesBeforeColons(QString text) {
  static const QRegularExpression lateQuote(QStringLiteral("\"(action|nodeId|parentId|tempId|text|url):[ \\t]*\""));
  return text.replace(lateQuote, QStringLiteral("\"\\1\":\""));
}

// The model left out the temporary ids of its new children: the n-th addChild becomes "tn",
// unless an edit of the list already has that id, which would make the reference ambiguous.
MapEdits numberedChildren(MapEdits edits) {
  QSet<QString> used;
  for (const MapEdit& edit : edits)
    if (edit.tempId) used.insert(*edit.tempId);
  int counter = 0;
  for (MapEdit& edit : edits) {
    if (edit.action != MapEditAction::addChild) continue;
    ++counter;
    if (edit.tempId) continue;
    const QString id = QStringLiteral("t%1").arg(counter);
    if (used.contains(id)) continue;
    MapEdit numbered;
    numbered.action = MapEditAction::addChild;
    numbered.parentId = edit.parentId;
    numbered.text = edit.text;
    numbered.tempId = id;
    edit = std::move(numbered);
  }
  return edits;
}

// {"action": ..., ...}, {"nodeId": "x"} is one edit whose id slipped into an object of its own.
QString withOrphanIdsMerged(const QString& text) {
  static const QRegularExpression orphan(
      QStringLiteral("(\\{[^{}]*\\})\\s*,\\s*\\{\\s*(\"(nodeId|tempId)\"\\s*:\\s*\"[^\"]*\")\\s*\\}"));
  QString out;
  qsizetype copied = 0;
  auto matches = orphan.globalMatch(text);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    const QStringView first = match.capturedView(1);
    const QString pairKey = u'"' + match.captured(3) + u'"';
    if (!first.contains(u"\"action\"") || first.contains(pairKey)) continue;
    out += QStringView(text).mid(copied, match.capturedStart(0) - copied);
    out += first.chopped(1);
    out += u',';
    out += match.capturedView(2);
    out += u'}';
    copied = match.capturedEnd(0);
  }
  if (copied == 0) return text;
  out += QStringView(text).mid(copied);
  return out;
}

QString withActionJunkRemoved(QString text) {
  static const QRegularExpression junk(QStringLiteral("(\"action\"\\s*:\\s*\")[^a-zA-Z\"]*([a-zA-Z][^\"]*\")"));
  // Every action would match and be rewritten as it is; only a reply with junk somewhere needs it.
  static const QRegularExpression anyJunk(QStringLiteral("\"action\"\\s*:\\s*\"[^a-zA-Z\"]+[a-zA-Z]"));
  if (!text.contains(anyJunk)) return text;
  return text.replace(junk, QStringLiteral("\\1\\2"));
}

MapEdits withNodeIdsAsTempIds(MapEdits edits) {
  for (MapEdit& edit : edits) {
    if (edit.action != MapEditAction::addChild || edit.tempId || !edit.nodeId || edit.nodeId->isEmpty()) continue;
    MapEdit child;
    child.action = MapEditAction::addChild;
    child.parentId = edit.parentId;
    child.text = edit.text;
    child.tempId = edit.nodeId;
    edit = std::move(child);
  }
  return edits;
}

std::optional<MapEdits> bareKeyReading(const QString& text) { return standardElseScan(withoutStrayQuotes(text)); }

} // namespace

std::optional<MapEdits> readMapEdits(const QString& reply) {
  const QString text = normalisedForDefault(readPart(reply));
  const std::string bytes = utf8(text);
  BlockDecoder blocks;
  const Json* firstObject = firstDecoded(bytes, '{', '}', blocks);
  if (auto edits = readWrapped(firstObject)) return edits;
  if (auto edits = readMapEditsStandard(text, bytes, blocks)) return edits;
  if (auto edits = scanMapEditElements(bytes)) return edits;
  if (auto edits = readLenientObject(firstObject)) return edits;
  return readLenientArray(bytes, blocks);
}

std::optional<MapEdits> readMapEditsWithBareKeys(const QString& reply) {
  const QString text = readPart(reply);
  const std::string bytes = utf8(text);
  const std::string quotedBytes = quoteKnownKeys(bytes, knownKeys());
  auto asWritten = bareKeyReading(text);
  // With no key to quote the second reading would repeat the first.
  if (quotedBytes == bytes) return asWritten;
  auto quoted = bareKeyReading(fromUtf8(quotedBytes));
  if (!asWritten || (quoted && quoted->size() > asWritten->size())) return quoted;
  return asWritten;
}

std::optional<MapEdits> readMapEditsRepaired(const QString& reply) {
  const QString joined = repairedBy(repairedBy(readPart(reply), stripJsonComments), insertMissingCommas);
  auto edits = standardElseScan(withClosingQuotesBeforeColons(joined));
  if (!edits) return std::nullopt;
  return numberedChildren(std::move(*edits));
}

std::optional<MapEdits> readMapEditsPlain(const QString& reply) { return standardElseScan(readPart(reply)); }

std::optional<MapEdits> readMapEditsStripped(const QString& reply) {
  const QString merged = withOrphanIdsMerged(repairedBy(readPart(reply), stripJsonComments));
  const QString text = withActionJunkRemoved(repairedBy(merged, insertMissingCommas));
  auto edits = standardElseScan(text);
  if (!edits) return std::nullopt;
  return withNodeIdsAsTempIds(std::move(*edits));
}

std::optional<MapEdits> readMapEditsAs(MapEditReading reading, const QString& reply) {
  switch (reading) {
    case MapEditReading::standard: return readMapEdits(reply);
    case MapEditReading::bareKeys: return readMapEditsWithBareKeys(reply);
    case MapEditReading::repaired: return readMapEditsRepaired(reply);
    case MapEditReading::plain: return readMapEditsPlain(reply);
    case MapEditReading::stripped: return readMapEditsStripped(reply);
  }
  return readMapEdits(reply);
}

MapEditReading mapEditReadingFor(const ModelFamilyProfile& profile) {
  for (const auto& [listed, reading] : kChosenReadings)
    if (listed == &profile) return reading;
  return MapEditReading::standard;
}

std::optional<MapEdits> readMapEditsFor(const ModelFamilyProfile& profile, const QString& reply) {
  return readMapEditsAs(mapEditReadingFor(profile), reply);
}

} // namespace corvane
