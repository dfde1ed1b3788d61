/*
 * Collects a branch from the source nodes, gives each node a new id, then copies the nodes while
 * translating the references between them. The source nodes are only read, so a cut has to remove
 * its originals separately.
 */
#include "editor/actions/pasted_branch.h"

#include <QSet>
#include <QUuid>

namespace corvane {

namespace {

const QString kNodeLinkPrefix = QStringLiteral("node:");

// The branch of `rootId` breadth first, children in the order of `nodes`; a parent cycle in a
// damaged map cannot take a node twice, and a parent id on the sheet's root cannot take the sheet.
QList<MapNode> branchBreadthFirst(const QString& rootId, const QList<MapNode>& nodes, const QString& sheetRootId) {
  QList<MapNode> branch;
  QSet<QString> taken;
  for (const MapNode& node : nodes)
    if (node.id == rootId) {
      branch.append(node);
      taken.insert(node.id);
      break;
    }
  // The pointers refer into `nodes`, which stays unchanged while they are in use.
  QHash<QString, QList<const MapNode*>> children;
  for (const MapNode& node : nodes)
    if (node.parentId && node.id != sheetRootId) children[*node.parentId].append(&node);
  // The list is its own queue: children appended here are visited later in the same loop. The
  // parent's id is copied because appending may move the list's storage.
  for (qsizetype next = 0; next < branch.size(); ++next) {
    const QString parentId = branch.at(next).id;
    for (const MapNode* child : children.value(parentId))
      if (!taken.contains(child->id)) {
        taken.insert(child->id);
        branch.append(*child);
      }
  }
  return branch;
}

// With A mapped to X, "node:A" becomes "node:X". A link without the prefix, or to a node outside
// the branch, comes back unchanged.
std::optional<QString> rewrittenLink(const std::optional<QString>& link, const QHash<QString, QString>& newIdOf) {
  if (!link || !link->startsWith(kNodeLinkPrefix)) return link;
  const QString target = link->mid(kNodeLinkPrefix.size());
  return newIdOf.contains(target) ? kNodeLinkPrefix + newIdOf.value(target) : link;
}

} // namespace

PastedBranch reidentifyPastedBranch(const QString& targetMapId, const QString& targetParentId, const QString& rootId,
                                    const QString& targetSheetId, const QList<MapNode>& sourceNodes,
                                    const QString& sourceSheetRootId, const QDateTime& now) {
  const QList<MapNode> branch = branchBreadthFirst(rootId, sourceNodes, sourceSheetRootId);
  PastedBranch pasted;
  // All ids are assigned before any node is copied, since a link or summary may point to a node
  // later in the order.
  for (const MapNode& node : branch) pasted.newIdOf.insert(node.id, QUuid::createUuid().toString(QUuid::WithoutBraces));
  for (const MapNode& node : branch) {
    MapNode copy = node;
    copy.id = pasted.newIdOf.value(node.id);
    copy.mapId = targetMapId;
    copy.sheetId = targetSheetId;
    // Every node but the root was reached through its parent, so that parent already has a new id.
    copy.parentId = node.id == rootId ? targetParentId : pasted.newIdOf.value(node.parentId.value_or(QString()));
    copy.link = rewrittenLink(node.link, pasted.newIdOf);
    for (QString& summarised : copy.summaryOf) summarised = pasted.newIdOf.value(summarised, summarised);
    copy.positionX.reset();
    copy.positionY.reset();
    copy.positionManual = false;
    copy.modifiedAt = now;
    pasted.nodes.append(std::move(copy));
  }
  return pasted;
}

} // namespace corvane
