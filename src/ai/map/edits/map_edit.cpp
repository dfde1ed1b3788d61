/*
 * Ties the edit actions to their names in the reply format, decides whether an edit carries enough
 * to be applied, and writes an edit back as JSON. One table serves both directions of the name
 * lookup, so the two cannot disagree.
 */
#include "ai/map/edits/map_edit.h"

#include <array>

namespace corvane {

namespace {

// A new action needs a row here and a larger array size. Without its row enumName gives an empty
// string and mapEditActionNamed does not find it. Rows are matched by value, so their order is
// free.
constexpr std::array<std::pair<MapEditAction, const char*>, 13> kActionNames{{
    {MapEditAction::addChild, "addChild"},
    {MapEditAction::renameNode, "renameNode"},
    {MapEditAction::deleteNode, "deleteNode"},
    {MapEditAction::appendDetail, "appendDetail"},
    {MapEditAction::appendNote, "appendNote"},
    {MapEditAction::setLink, "setLink"},
    {MapEditAction::setNote, "setNote"},
    {MapEditAction::setDetail, "setDetail"},
    {MapEditAction::setStyle, "setStyle"},
    {MapEditAction::setTags, "setTags"},
    {MapEditAction::setIcons, "setIcons"},
    {MapEditAction::setAttributes, "setAttributes"},
    {MapEditAction::addRelation, "addRelation"},
}};

// Only the length counts: a single space is present, while an empty or absent text is not.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

template <typename List>
bool filled(const std::optional<List>& list) {
  return list && !list->isEmpty();
}

// An absent text adds no key at all, rather than a null.
void putText(nlohmann::ordered_json& json, const char* key, const std::optional<QString>& value) {
  if (value) json[key] = value->toStdString();
}

void putList(nlohmann::ordered_json& json, const char* key, const std::optional<QStringList>& list) {
  if (!list) return;
  // Made an array explicitly, because a default value is null and an empty list would then be
  // written as null instead of [].
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const QString& entry : *list) array.push_back(entry.toStdString());
  json[key] = std::move(array);
}

} // namespace

QString enumName(MapEditAction action) {
  for (const auto& [value, name] : kActionNames)
    if (value == action) return QString::fromLatin1(name);
  return {};
}

QString enumText(MapEditAction action) { return QStringLiteral("MapEditAction.") + enumName(action); }

std::optional<MapEditAction> mapEditActionNamed(const QString& name) {
  for (const auto& [value, actionName] : kActionNames)
    if (name == QLatin1String(actionName)) return value;
  return std::nullopt;
}

QString enumName(AiReflow reflow) {
  return reflow == AiReflow::subtree ? QStringLiteral("subtree") : QStringLiteral("sheet");
}

QString enumText(AiReflow reflow) { return QStringLiteral("AiReflow.") + enumName(reflow); }

bool MapEdit::isComplete() const {
  // There is no default case, so compilers that warn about unhandled enum values can point at a
  // new action. The return after the switch covers a value outside the enum.
  switch (action) {
    case MapEditAction::addChild: return present(parentId) && present(text);
    case MapEditAction::renameNode:
    case MapEditAction::appendDetail:
    case MapEditAction::appendNote:
    case MapEditAction::setNote:
    case MapEditAction::setDetail: return present(nodeId) && present(text);
    case MapEditAction::deleteNode: return present(nodeId);
    case MapEditAction::setLink: return present(nodeId) && present(url);
    // The role only has to be given; unlike the texts, an empty one passes.
    case MapEditAction::setStyle: return present(nodeId) && role.has_value();
    // An empty list is incomplete here and in the next two cases, so such an edit cannot stand for
    // clearing the tags, icons or attributes.
    case MapEditAction::setTags: return present(nodeId) && filled(tags);
    case MapEditAction::setIcons: return present(nodeId) && filled(icons);
    case MapEditAction::setAttributes: return present(nodeId) && filled(attributes);
    // The label is optional, as is tempId for addChild.
    case MapEditAction::addRelation: return present(sourceId) && present(targetId);
  }
  return false;
}

nlohmann::ordered_json MapEdit::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  // ordered_json keeps insertion order, so the order of these calls is the order of the keys in
  // the output.
  json["action"] = enumName(action).toStdString();
  putText(json, "nodeId", nodeId);
  putText(json, "parentId", parentId);
  putText(json, "text", text);
  putText(json, "url", url);
  putText(json, "tempId", tempId);
  putText(json, "role", role);
  putList(json, "tags", tags);
  putList(json, "icons", icons);
  // Written as a list of pairs, such as [{"key":"a","value":"1"}], which is one of the two shapes
  // attributesOf reads.
  if (attributes) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto& [entryKey, value] : *attributes)
      entries.push_back({{"key", entryKey.toStdString()}, {"value", value.toStdString()}});
    json["attributes"] = std::move(entries);
  }
  putText(json, "key", key);
  putText(json, "sourceId", sourceId);
  putText(json, "targetId", targetId);
  putText(json, "label", label);
  return json;
}

} // namespace corvane
