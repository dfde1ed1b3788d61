#pragma once

#include "model/map_document.h"

namespace corvane::test {

// A time given in milliseconds since 1970 (UTC), so texts do not depend on the time zone.
QDateTime utcAt(qint64 milliseconds);

// A node of sheet `sheetId` of map "m1" with its times set and nothing else.
MapNode plainNode(const QString& id, const QString& sheetId, std::optional<QString> parentId, const QString& text);

// A map of three sheets that sets every style field and every enum value at least once: edges,
// clouds, icons with and without a Freeplane picture, reserved attributes, tags, tasks, summaries,
// boundaries, named styles, circle and square relation ends, display options off their defaults,
// an image, a leading-space text, a note with an unclosed line break, a blank note and a whole
// html document with a head.
MapDocument richThreeSheetMap();

} // namespace corvane::test
