#pragma once

#include "editor/screen/node_menu_input.h"
#include "model/map_node.h"

#include <QStringList>

namespace corvane::test {

// A sheet of four nodes: the root, "Plan" with one child "Step", and the leaf "Idea".
struct NodeMenuSheet {
  MapNode root = make(QStringLiteral("root"), std::nullopt, QStringLiteral("Project"));
  MapNode plan = make(QStringLiteral("plan"), QStringLiteral("root"), QStringLiteral("Plan"));
  MapNode step = make(QStringLiteral("step"), QStringLiteral("plan"), QStringLiteral("Step"));
  MapNode idea = make(QStringLiteral("idea"), QStringLiteral("root"), QStringLiteral("Idea"));

  QList<MapNode> nodes() const { return {root, plan, step, idea}; }

  // The input for `node` on this sheet, as the canvas page builds it, with nothing extra offered.
  NodeMenuInput inputFor(const MapNode& node) const {
    NodeMenuInput input;
    input.node = node;
    input.sheetNodes = nodes();
    input.isRoot = node.id == root.id;
    return input;
  }

  static MapNode make(const QString& id, std::optional<QString> parent, const QString& text) {
    MapNode node;
    node.id = id;
    node.mapId = QStringLiteral("map-1");
    node.sheetId = QStringLiteral("sheet-1");
    node.parentId = std::move(parent);
    node.text = text;
    return node;
  }
};

} // namespace corvane::test
