#pragma once

#include "model/map_node.h"

#include <QList>
#include <QSet>
#include <QString>

namespace corvane {

// The node and all its descendants among `nodes`, in one pass whatever the depth; a cycle of
// parent ids is walked once. The sheet's root is nobody's descendant: a parent id stored on it
// could only point back into its own sheet and would take the whole sheet along.
QSet<QString> subtreeIds(const QString& rootId, const QList<MapNode>& nodes, const QString& sheetRootId);

} // namespace corvane
