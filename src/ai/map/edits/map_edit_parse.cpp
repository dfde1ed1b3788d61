/*
 * Reads one decoded JSON object into a MapEdit, either strictly or leniently. The strict path
 * settles the action first, then the ids, text and URL, which can refuse the edit, and last the
 * fields whose unusable values are dropped. The helpers record a wrong type in a MapEditRefusal
 * and return none, so callers must look at the refusal before they trust an absent value. The
 * strict path does not ask whether the action has all it needs; that is MapEdit::isComplete.
 */
#include "ai/map/edits/map_edit_parse.h"

#include "app/log/errors.h"

#include <QHash>
#include <QSet>

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

// find also gives end() for a value that is no object, so such a value reads as one without
// fields. The pointer looks into `object` and lasts only as long as it stays unchanged.
const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The value must be a string; get_ref throws for other types, so callers test is_string first.
QString textOf(const Json& value) { return QString::fromStdString(value.get_ref<const std::string&>()); }

// Numbers keep the digits the library writes for them; a bounded decode makes the dump safe.
QString writtenForm(const Json& value) {
  // The replace handler substitutes bytes that are not UTF-8, where the default one would throw. A
  // string keeps its quotes in this form.
  return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Brackets go wherever they stand: "[n1]" and "[ n1 ]" both give "n1", and "a[1]" gives "a1". The
// result may be empty.
QString withoutBrackets(QString text) {
  text.remove(u'[');
  text.remove(u']');
  return text.trimmed();
}


// sourceId and targetId are dropped rather than refused when they are no text.
std::optional<QString> looseReference(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return withoutBrackets(textOf(*value));
}

// None has two meanings here: the field is absent or null, or it has a wrong type. Only `refusal`
// tells them apart.
std::optional<QString> textOrNull(const Json& object, const char* key, MapEditRefusal& refusal) {
  const Json* value = member(object, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    refusal.refuseField(key);
    return std::nullopt;
  }
  return textOf(*value);
}

// nodeId, parentId, tempId: absent or null stays absent, anything else must be a text.
std::optional<QString> reference(const Json& object, const char* key, MapEditRefusal& refusal) {
  auto text = textOrNull(object, key, refusal);
  // "[]" ends as a given but empty id, which isComplete does not count as present.
  if (text) *text = withoutBrackets(*text);
  return text;
}

std::optional<QString> trimmedName(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  QString text = textOf(*value).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

// Takes a comma-separated text or an array: "a, b,,a" gives a and b. Array entries are not split,
// so ["a,b"] is one name; numbers are taken in their written form and other entries skipped. A
// text or array with no usable name gives an empty list, not none.
std::optional<QStringList> nameList(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  QStringList pieces;
  if (value->is_string()) {
    pieces = textOf(*value).split(u',');
  } else if (value->is_array()) {
    for (const Json& entry : *value) {
      if (entry.is_string()) pieces.append(textOf(entry));
      else if (entry.is_number()) pieces.append(writtenForm(entry));
    }
  } else {
    return std::nullopt;
  }
  QStringList kept;
  QSet<QString> seen;
  for (const QString& piece : pieces) {
    const QString name = piece.trimmed();
    if (name.isEmpty() || seen.contains(name)) continue;
    seen.insert(name);
    kept.append(name);
  }
  return kept;
}

// Gathers attributes in first-seen order: a=1, b=2, a=3 gives a=3, b=2. index_ holds each name's
// position in attributes_, which stays right because entries are only appended. take moves the
// list out but leaves index_ behind, so nothing may be added after it.
class AttributeCollector {
 public:
  void add(const Json& entryKey, const Json& value) {
    if (!entryKey.is_string()) return;
    const QString name = textOf(entryKey).trimmed();
    if (name.isEmpty()) return;
    QString text;
    if (value.is_string()) text = textOf(value);
    else if (value.is_number() || value.is_boolean()) text = writtenForm(value);
    else return;
    // A repeated key keeps its first place and its last value.
    if (const auto found = index_.constFind(name); found != index_.constEnd()) {
      attributes_[*found].second = text;
      return;
    }
    index_.insert(name, attributes_.size());
    attributes_.append({name, text});
  }

  MapEditAttributes take() { return std::move(attributes_); }

 private:
  MapEditAttributes attributes_;
  QHash<QString, qsizetype> index_;
};

std::optional<MapEditAttributes> attributesOf(const Json& object) {
  const Json* value = member(object, "attributes");
  if (!value) return std::nullopt;
  AttributeCollector collector;
  if (value->is_object()) {
    // The key is wrapped as a JSON string so that both shapes pass through the same checks in add.
    for (auto entry = value->begin(); entry != value->end(); ++entry) collector.add(Json(entry.key()), entry.value());
  } else if (value->is_array()) {
    for (const Json& entry : *value) {
      if (!entry.is_object()) continue;
      const Json* entryKey = member(entry, "key");
      const Json* entryValue = member(entry, "value");
      if (entryKey && entryValue) collector.add(*entryKey, *entryValue);
    }
  } else {
    return std::nullopt;
  }
  // An object or array without a usable entry gives an empty list; none is kept for a field that
  // is absent or of another type.
  return collector.take();
}

std::optional<MapEditAction> strictAction(const Json& object, MapEditRefusal& refusal) {
  const Json* value = member(object, "action");
  if (value && value->is_string())
    if (const auto action = mapEditActionNamed(textOf(*value))) return *action;
  // The refusal keeps this pointer, not a copy, so message() must be called while the object still
  // exists.
  refusal.refuseAction(value);
  return std::nullopt;
}

// The lenient reading's fields: the first of the keys that is given and not null.
std::optional<QString> firstText(const Json& object, std::initializer_list<const char*> keys, MapEditRefusal& refusal) {
  // A key of the wrong type records its refusal and the search goes on, so a text may come back
  // although the object is refused.
  for (const char* key : keys)
    if (auto value = textOrNull(object, key, refusal)) return value;
  return std::nullopt;
}

bool given(const std::optional<QString>& text) { return text && !text->isEmpty(); }

} // namespace

void MapEditRefusal::set(const char* key, const Json* value) {
  // The first refusal is the one reported.
  if (refused_) return;
  refused_ = true;
  key_ = key;
  action_ = value;
}

QString MapEditRefusal::message() const {
  if (key_) return QStringLiteral("The map edit's %1 is not a text").arg(QLatin1String(key_));
  return QStringLiteral("Unknown map edit action: ") + (action_ ? writtenForm(*action_) : QStringLiteral("null"));
}

std::optional<MapEdit> tryParseMapEdit(const Json& object, MapEditRefusal& refusal) {
  // Clears what an earlier object left, so a caller can use one refusal for a whole list.
  refusal = {};
  const auto action = strictAction(object, refusal);
  if (!action) return std::nullopt;
  MapEdit edit;
  edit.action = *action;
  edit.nodeId = reference(object, "nodeId", refusal);
  edit.parentId = reference(object, "parentId", refusal);
  edit.tempId = reference(object, "tempId", refusal);
  edit.text = textOrNull(object, "text", refusal);
  edit.url = textOrNull(object, "url", refusal);
  // One check covers the five reads above, since a refusal stays set. Their order decides which
  // field is named: with nodeId and text both wrong, it is nodeId.
  if (refusal.refused()) return std::nullopt;
  edit.sourceId = looseReference(object, "sourceId");
  edit.targetId = looseReference(object, "targetId");
  edit.role = trimmedName(object, "role");
  edit.key = trimmedName(object, "key");
  edit.label = trimmedName(object, "label");
  edit.tags = nameList(object, "tags");
  edit.icons = nameList(object, "icons");
  edit.attributes = attributesOf(object);
  return edit;
}

MapEdit parseMapEdit(const Json& object) {
  MapEditRefusal refusal;
  if (auto edit = tryParseMapEdit(object, refusal)) return std::move(*edit);
  throw FormatException(refusal.message());
}

std::optional<MapEdit> parseMapEditLenient(const Json& object) {
  MapEditRefusal refusal;
  QString action = textOrNull(object, "action", refusal).value_or(QString());
  // Skips anything before the first ASCII letter, so "- add_child" and "1. add_child" both match.
  // What follows the name is kept, so "add_child:" does not. Without a letter the action ends
  // empty and gives none.
  qsizetype start = 0;
  while (start < action.size() && !(action[start].isLetter() && action[start].unicode() < 0x80)) ++start;
  action = action.mid(start);

  const std::optional<QString> parent = firstText(object, {"parent", "parentId"}, refusal);
  std::optional<QString> node = firstText(object, {"target_id", "nodeId"}, refusal);
  // A note or detail that names only a parent goes to that parent. An empty node id still counts
  // as given and is not replaced.
  if (!node) node = parent;
  const std::optional<QString> text = firstText(object, {"content", "text"}, refusal);
  const std::optional<QString> tempId = textOrNull(object, "tempId", refusal);
  // This comes before the action is matched, so a field of the wrong type throws even when the
  // action is unknown.
  if (refusal.refused()) throw FormatException(refusal.message());

  MapEdit edit;
  if (action == u"add_child" || action == u"addChild") {
    // Empty counts as missing here, so an edit returned from this function has a non-empty target
    // and text.
    if (!given(parent) || !given(text)) return std::nullopt;
    edit.action = MapEditAction::addChild;
    edit.parentId = parent;
    edit.text = text;
    edit.tempId = tempId;
    return edit;
  }
  if (action == u"append" || action == u"add_note" || action == u"appendNote") edit.action = MapEditAction::appendNote;
  else if (action == u"add_detail" || action == u"appendDetail") edit.action = MapEditAction::appendDetail;
  else return std::nullopt;
  if (!given(node) || !given(text)) return std::nullopt;
  // Only the target and text are carried over; a tempId matters for a new child alone and is
  // dropped here.
  edit.nodeId = node;
  edit.text = text;
  return edit;
}

} // namespace corvane
