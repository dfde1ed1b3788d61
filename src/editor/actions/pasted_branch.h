#pragma once

#include "model/map_node.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace corvane {

// A branch made ready to be pasted: new nodes, root first, then breadth first.
struct PastedBranch {
  QList<MapNode> nodes;
  QHash<QString, QString> newIdOf; // source node id -> new node id
};

// A copy of the branch of `rootId` among `sourceNodes`, hung under `targetParentId` in the target
// map and sheet. Every node gets a fresh UUID; "node:" links and summary references that point into
// the branch are rewritten to the copy, others kept. The copies carry no position (the paste lays
// them out) and all share one modified time. Relations and boundaries stay behind. Empty when the
// root is not among the source nodes. `sourceSheetRootId`, the root of the branch's sheet, is never
// taken into the branch.
PastedBranch reidentifyPastedBranch(const QString& targetMapId, const QString& targetParentId, const QString& rootId,
                                    const QString& targetSheetId, const QList<MapNode>& sourceNodes,
                                    const QString& sourceSheetRootId,
                                    const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace corvane
