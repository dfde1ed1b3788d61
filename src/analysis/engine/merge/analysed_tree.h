#pragma once

#include "analysis/engine/hashes/field_hashes.h"
#include "analysis/engine/requests/analysed_tree_view.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "model/map_node.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// One node an analysis wrote (it carries an analysis key or a run id), as the merge reads it.
struct IndexedNode {
  QString id;
  std::optional<QString> key;
  std::optional<QString> parentId;   // none when the parent is not on the sheet
  std::optional<QString> parentKey;  // the parent's analysis key
  std::optional<QString> levelKind;  // the lens's kind at the node's depth; none deeper
  int depth = 0;
  QString title;
  QString detailText;  // detailHashText of the detail
  QString noteText;    // detailHashText of the note
  QStringList evidence;
  std::optional<QString> rawEvidence;
  std::optional<QString> role;
  std::optional<QString> runId;
  std::optional<QString> runAt;
  std::optional<QString> stale;
  QString rawHash;
  FieldHashes hashes;
  // The style is the look of its role, or the default style when it has no known role: the user
  // has not restyled it.
  bool styleIsRoleLook = false;
  QDateTime createdAt;
};

// What a sheet already holds of earlier analyses: the keyed nodes by id and by key, the keyless
// analysis nodes by parent, and the parent and children of every node of the sheet. Every list
// of nodes is oldest first, by created time then id.
class AnalysedTree : public AnalysedTreeSource {
 public:
  const QString& rootNodeId() const { return rootNodeId_; }
  const QString& sheetId() const { return sheetId_; }

  bool contains(const QString& nodeId) const { return parents_.contains(nodeId); }
  // The keyed node of that id, or null.
  const IndexedNode* node(const QString& nodeId) const;
  // Of the nodes with that key the one under `preferredParent` when one is, else the oldest.
  const IndexedNode* nodeForKey(const QString& key, const std::optional<QString>& preferredParent = std::nullopt) const;
  // Every node with that key, oldest first.
  QList<const IndexedNode*> nodesWithKey(const QString& key) const;
  QList<const IndexedNode*> keyedChildren(const QString& nodeId) const;
  QList<const IndexedNode*> keylessChildren(const QString& parentId) const;
  // None for the sheet's top or a node off the sheet.
  std::optional<QString> parentOf(const QString& nodeId) const { return parents_.value(nodeId); }
  QStringList childrenOf(const QString& nodeId) const { return children_.value(nodeId); }
  // Depth first in document order; a node met twice is not entered again.
  QStringList descendants(const QString& nodeId) const;
  qsizetype keyedCount() const { return byId_.size(); }

  QString rootKey() const override;
  std::vector<AnalysedTreeEntry> entries() const override;

 private:
  friend AnalysedTree buildAnalysedTree(const QList<MapNode>&, const LensInfo&, const QString&, const QString&);

  QString rootNodeId_;
  QString sheetId_;
  QHash<QString, IndexedNode> byId_;
  QHash<QString, QStringList> byKey_;  // node ids, oldest first
  QHash<QString, QList<IndexedNode>> keyless_;
  QHash<QString, std::optional<QString>> parents_;
  QHash<QString, QStringList> children_;
  QStringList ids_;     // every node of the sheet, in document order
  QStringList topIds_;  // nodes without a parent on the sheet, in document order
};

// The analysed tree of one sheet from the nodes of a loaded map document (other sheets' nodes
// are left out). A parent chain that loops ends where an id comes round again; depths are found
// once per node, so building stays linear in the nodes.
AnalysedTree buildAnalysedTree(const QList<MapNode>& nodes, const LensInfo& lens, const QString& rootNodeId,
                               const QString& sheetId);

// The keyed nodes above the node, the top first; the walk stops at an id seen twice.
QList<const IndexedNode*> analysedAncestors(const AnalysedTree& tree, const QString& nodeId);

} // namespace corvane
