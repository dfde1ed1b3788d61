#pragma once

#include "model/map_document.h"

namespace corvane {

// The nodes of `document` on sheet `sheetId`, in the document's order, as
// `MapDocument::nodesOnSheet` gives them (a map of one sheet shares its list), gathered on several
// threads at once: a sheet of a hundred thousand nodes out of a map of two took 75 ms to copy on
// the UI thread alone, on the way to a sheet's first frame.
QList<MapNode> sheetNodesInParts(const MapDocument& document, const QString& sheetId);

} // namespace corvane
