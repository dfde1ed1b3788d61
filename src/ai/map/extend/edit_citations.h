#pragma once

#include "ai/map/edits/map_edit.h"

#include <QSet>
#include <QString>

namespace corvane {

// The edits with their texts' arXiv citations kept only for the given papers. An edit whose text
// holds nothing but dropped citations is dropped; an edit without text stays as it is.
MapEdits normalizeEditCitations(const MapEdits& edits, const QSet<QString>& paperIds);

// Whether the edits, their citations cleaned, cite none of the given papers: the reply then
// earns one request to use them.
bool usesNoGivenPaper(const MapEdits& edits, const QSet<QString>& paperIds);

} // namespace corvane
