#pragma once

#include "model/map_document.h"

#include <functional>

namespace corvane {

// Depth past which outline lines stop indenting further: a legal map can be a chain tens of
// thousands of levels deep, and indenting every level would write billions of characters.
inline constexpr int maxOutlineIndentDepth = 100;
inline int outlineIndentDepth(int depth) { return depth < maxOutlineIndentDepth ? depth : maxOutlineIndentDepth; }

struct OutlineVisitor {
  std::function<void(const MapSheet& sheet)> sheet;
  std::function<void(const MapNode& node, int depth)> node;
};

// Visits each sheet in document order and then, depth first from the sheet's root, each node of
// that sheet, children in document order; a collapsed node's children are not visited. Keeps its
// own stack, and visits no node twice, so a deep chain or a parent-id cycle cannot overflow or
// loop.
void walkOutline(const MapDocument& map, const OutlineVisitor& visitor);

} // namespace corvane
