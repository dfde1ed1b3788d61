#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace corvane {

// One change a model proposes for a sheet. The values travel by name, in this order.
enum class MapEditAction {
  addChild,
  renameNode,
  deleteNode,
  appendDetail,
  appendNote,
  setLink,
  setNote,
  setDetail,
  setStyle,
  setTags,
  setIcons,
  setAttributes,
  addRelation,
};

// The bare name ("addChild"), as the reply format writes it.
QString enumName(MapEditAction action);
// "MapEditAction." and the name.
QString enumText(MapEditAction action);
// The action of a name written exactly (letter case included), or none.
std::optional<MapEditAction> mapEditActionNamed(const QString& name);

// What the applier re-lays out after an edit list: the changed branches, or nothing, leaving the
// whole sheet to the caller.
enum class AiReflow { subtree, sheet };
QString enumName(AiReflow reflow);
QString enumText(AiReflow reflow);

// Attribute key and value pairs in the order first written; a key appears once.
using MapEditAttributes = QList<std::pair<QString, QString>>;

// One proposed edit. Every field but the action may be absent; which ones an action needs is
// isComplete's rule.
struct MapEdit {
  MapEditAction action = MapEditAction::addChild;
  std::optional<QString> nodeId;
  std::optional<QString> parentId;
  std::optional<QString> text;
  std::optional<QString> url;
  std::optional<QString> tempId;
  std::optional<QString> role;
  std::optional<QStringList> tags;
  std::optional<QStringList> icons;
  std::optional<MapEditAttributes> attributes;
  std::optional<QString> key;
  std::optional<QString> sourceId;
  std::optional<QString> targetId;
  std::optional<QString> label;

  // True when the edit carries what its action needs: the texts it names present and not empty
  // (not trimmed), the lists it names given and not empty.
  bool isComplete() const;
  // "action" first, then every field that is given, empty ones included, in the field order.
  nlohmann::ordered_json toJson() const;

  bool operator==(const MapEdit&) const = default;
};

using MapEdits = QList<MapEdit>;

} // namespace corvane
