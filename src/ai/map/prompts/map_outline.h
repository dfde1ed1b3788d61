#pragma once

#include "model/map_document.h"

#include <QString>

namespace corvane {

// One line per node, "- [short id] text" indented a space per level, sheet by sheet (with a
// "### " heading each when the map has several); a collapsed node's descendants are left out.
QString buildCompactOutline(const MapDocument& map);

// The compact outline cut to its first 40 lines, closed by a note of how many were left out.
QString capCompactOutline(const MapDocument& map);

// The map's title, sheets and nodes with their summaries; without trailing white space.
QString buildMapOutline(const MapDocument& map);

} // namespace corvane
