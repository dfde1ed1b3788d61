#pragma once

#include "model/commands/realign_children_command.h"
#include "model/unpositioned_placement.h"

#include <QStringList>

namespace corvane::test {

// The titles of the nodes beneath `nodeId` that a realign measured by `measurer` would move from
// where they are: none when the nodes were written in the boxes that measurer gives.
inline QStringList movedByRealign(AppDatabase& database, const QList<MapNode>& sheetNodes, const QString& nodeId,
                                  const QString& rootNodeId, NodeMeasurer measurer) {
  const QStringList beneath = RealignChildrenCommand(database, measurer, nodeId, sheetNodes, rootNodeId).targetIds();
  const QHash<QString, MapNode> placed = layoutMovedSubtree(sheetNodes, beneath, rootNodeId, measurer);
  QStringList moved;
  for (const MapNode& node : sheetNodes)
    if (const auto laid = placed.constFind(node.id);
        laid != placed.cend() && (laid->positionX != node.positionX || laid->positionY != node.positionY))
      moved << node.text;
  return moved;
}

} // namespace corvane::test
