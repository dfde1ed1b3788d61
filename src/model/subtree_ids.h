#pragma once

#include "model/map_node.h"

#include <QList>
#include <QSet>
#include <QString>

namespace corvane {

// The node and all its descendants among `nodes`, in one pass whatever the depth; a cycle of
// parent ids is walked once.
QSet<QString> subtreeIds(const QString& rootId, const QList<MapNode>& nodes);

} // namespace corvane
