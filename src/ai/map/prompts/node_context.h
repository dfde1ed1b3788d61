#pragma once

#include "model/map_node.h"

#include <QHash>
#include <QList>
#include <QString>

namespace corvane {

// Nodes by id; of two nodes with one id the later one counts.
using NodesById = QHash<QString, const MapNode*>;
NodesById indexNodesById(const QList<MapNode>& nodes);

// Appends the node's summary lines (its short id, then note, details, tags, visible attributes,
// link and icons when it has them), each starting with `indent`.
void summarizeNode(QString& buffer, const MapNode& node, QStringView indent);

// The node's ancestors among `nodesById`, root or highest ancestor found first, ending with the
// node. Stops at a parent id that comes round a second time, so a looping chain ends.
QList<MapNode> pathFromRoot(const MapNode& node, const NodesById& nodesById);

inline constexpr QLatin1StringView defaultNodeContextHeading{"## Connected context (root -> selected node)"};

// The node's path from the root with each step's summary and siblings, then its children, among
// `nodes`; without trailing white space.
QString buildNodeContext(const QList<MapNode>& nodes, const MapNode& node,
                         const QString& heading = QString(defaultNodeContextHeading));

} // namespace corvane
