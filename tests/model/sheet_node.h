#pragma once

#include "model/map_node.h"

#include <optional>

namespace corvane::test {

// A node of map "m", sheet "s", titled with its id.
inline MapNode sheetNode(const QString& id, std::optional<QString> parent = std::nullopt) {
  MapNode n;
  n.id = id;
  n.mapId = "m";
  n.sheetId = "s";
  n.parentId = std::move(parent);
  n.text = id;
  return n;
}

} // namespace corvane::test
