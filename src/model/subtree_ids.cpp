/*
 * Collects a node's id and those of its descendants: one overload indexes the list by parent id,
 * the other walks that index with an explicit stack instead of recursion.
 */
#include "model/subtree_ids.h"

#include <QHash>
#include <QStringList>

namespace corvane {

QSet<QString> subtreeIds(const QString& rootId, const QList<MapNode>& nodes, const QString& sheetRootId) {
  QHash<QString, QStringList> children;
  for (const MapNode& node : nodes)
    if (node.parentId && node.id != sheetRootId) children[*node.parentId].append(node.id);
  return subtreeIds(rootId, children);
}

QSet<QString> subtreeIds(const QString& rootId, const QHash<QString, QStringList>& children) {
  QSet<QString> ids{rootId};
  QStringList pending{rootId};
  while (!pending.isEmpty()) {
    const QString id = pending.takeLast();
    for (const QString& child : children.value(id))
      if (!ids.contains(child)) {
        // Recorded before it is queued, so an id reached again is not queued twice.
        ids.insert(child);
        pending.append(child);
      }
  }
  return ids;
}

} // namespace corvane
