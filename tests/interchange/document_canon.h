#pragma once

#include "model/map_document.h"

namespace corvane::test {

// The document with every id replaced by one made of what the record holds (a node's sheet
// position and text, a relation's ends, a style's name), sheets numbered 0, 1, ... in display
// order, and each list sorted: two copies of one map read apart compare equal.
MapDocument canonicalDocument(const MapDocument& document);

} // namespace corvane::test
