/*
 * Builds single MapEdit values for the apply tests, setting the fields a given action reads and
 * leaving the rest at their defaults. The rename, delete and note builders go through withText or
 * onNode, while the others fill their own fields. Nothing is checked here, so a test can pass an
 * unknown id or an oversized text straight to the code under test.
 */
#pragma once

#include "ai/map/edits/map_edit.h"

namespace corvane::test {

inline MapEdit addChildEdit(const QString& parent, const QString& text, const QString& tempId = {}) {
  MapEdit e{.action = MapEditAction::addChild, .parentId = parent, .text = text};
  // An empty tempId leaves the field unset, so the edit counts as naming no temporary id.
  if (!tempId.isEmpty()) e.tempId = tempId;
  return e;
}
inline MapEdit onNode(MapEditAction action, const QString& node) { return MapEdit{.action = action, .nodeId = node}; }
inline MapEdit withText(MapEditAction action, const QString& node, const QString& text) {
  return MapEdit{.action = action, .nodeId = node, .text = text};
}
inline MapEdit renameEdit(const QString& node, const QString& text) { return withText(MapEditAction::renameNode, node, text); }
inline MapEdit deleteEdit(const QString& node) { return onNode(MapEditAction::deleteNode, node); }
inline MapEdit noteEdit(const QString& node, const QString& text) { return withText(MapEditAction::appendNote, node, text); }
inline MapEdit linkEdit(const QString& node, const QString& url) {
  return MapEdit{.action = MapEditAction::setLink, .nodeId = node, .url = url};
}
inline MapEdit iconsEdit(const QString& node, const QStringList& icons) {
  return MapEdit{.action = MapEditAction::setIcons, .nodeId = node, .icons = icons};
}
inline MapEdit relationEdit(const QString& source, const QString& target, std::optional<QString> label = std::nullopt) {
  return MapEdit{.action = MapEditAction::addRelation, .sourceId = source, .targetId = target, .label = label};
}

} // namespace corvane::test
