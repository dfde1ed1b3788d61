#pragma once

#include "model/map_node.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace corvane {

// The node and all its descendants among `nodes`, in one pass whatever the depth; a cycle of
// parent ids is walked once. The sheet's root is nobody's descendant: a parent id stored on it
// could only point back into its own sheet and would take the whole sheet along.
QSet<QString> subtreeIds(const QString& rootId, const QList<MapNode>& nodes, const QString& sheetRootId);
// The same over a tree given as each node's children.
QSet<QString> subtreeIds(const QString& rootId, const QHash<QString, QStringList>& children);

} // namespace corvane
