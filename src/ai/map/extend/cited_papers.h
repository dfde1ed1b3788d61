#pragma once

#include "ai/map/edits/map_edit.h"

#include <QSet>
#include <QString>

namespace corvane {

struct CitedPaperSplit {
  MapEdits kept;
  MapEdits leftOut;
};

// An edit that names a paper no tool returned in this run is left out, so the map never gains a
// citation the tools did not vouch for; an edit naming no paper is kept. Order is kept.
CitedPaperSplit splitByCitedPapers(const MapEdits& edits, const QSet<QString>& returnedIds);

} // namespace corvane
