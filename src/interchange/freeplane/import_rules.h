#pragma once

#include "model/map_document.h"

#include <QList>
#include <QString>

namespace corvane {

// Rules every importer applies to the document it reads.

// The name before its first ".", or the whole name when it has none ("plan.final.mm" gives "plan").
QString titleFromFileName(const QString& fileName);

// When the root's main branches (floating nodes aside) all stand on one side, the first half,
// rounded up, go to bottomOrRight and the rest to topOrLeft; the list order stays.
QList<MapNode> balanceImportedRootSides(const QList<MapNode>& nodes, const QString& rootId);

// Each node that names a style gets the default style, then that named style's set fields, then
// its own set fields; the named styles stay in the document.
MapDocument flattenNamedStyles(const MapDocument& document);

} // namespace corvane
