#pragma once

#include "model/map_document.h"

namespace corvane {

class UndoHistories;

// Puts the file's copy of a map in place of the stored one: the map is deleted (its chats and AI
// history with it) and the document inserted under the same id in one transaction, run as a job
// of the map's work queue so it never interleaves with writes still pending for the map. Then
// the map's undo history and pending AI change are forgotten, since undoing them would write the
// old rows into the new map. A failing write throws and leaves the stored map whole.
void replaceStoredMap(UndoHistories& histories, const MapDocument& document);

} // namespace corvane
