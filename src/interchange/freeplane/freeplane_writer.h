#pragma once

#include "model/map_document.h"

#include <QString>

namespace corvane {

// The text of a FreeMind/Freeplane ".mm" document for one sheet of the map: the Freeplane layer
// for other programs, and in `corvane` elements the app data that restores the map exactly.
// Throws ArgumentError when the map has no sheets, no sheet of that id, or the sheet no root.
QString writeFreeplaneSheet(const MapDocument& document, const QString& sheetId);

} // namespace corvane
