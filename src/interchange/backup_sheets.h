#pragma once

#include "interchange/importer.h"

#include <QList>

namespace corvane {

// One map from the one-sheet documents of a backup map: sheets in display order, the first
// sheet's map fields, every sheet's rows, named styles once per name. Map links that pointed
// at nodes of other sheets by their old ids point at those nodes' new ids.
MapDocument mergeBackupSheets(const QList<ImportedDocument>& sheets);

} // namespace corvane
