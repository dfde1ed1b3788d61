#pragma once

#include "model/map_node.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// The parent-id structure of one sheet's node list, by list index. A damaged file or a merged
// share can hold parent ids that run in a cycle; every walk here stops at the sheet's root, at a
// parent that is not in the list, or at a node it already passed, so none of them can run forever.
class SheetTree {
 public:
  // The root is the node with `rootId`, else the first node. The list must outlive the tree.
  SheetTree(const QList<MapNode>& nodes, const QString& rootId);
  // The tree of `nodes`, which hold the ids and parent ids of `sameParents`' list in the same
  // order (the list after a fold, say): the lookups are taken over, not made again.
  SheetTree(const QList<MapNode>& nodes, const SheetTree& sameParents);
  // The tree of `nodes` (the root found as above) from the lookups of `earlier`, a tree of the list
  // before an edit: `earlierSlots` gives each node's index in that list (-1: added). Every kept
  // node's lookups are moved to its new index instead of made again, and only the added nodes and
  // those whose parent id changed are looked up; where `earlier` does not serve (ids that repeat,
  // a slot naming another id) the tree is built afresh. Either way it equals the tree built afresh,
  // given that `earlier` is the tree of its list as that list stands.
  //
  // With `edited` (ascending: the nodes now that were added or differ from the earlier ones, the
  // others matched to their earlier slots by id), only the edited nodes are read, not every node
  // of both lists: the others keep their ids and parent ids.
  SheetTree(const QList<MapNode>& nodes, const QString& rootId, SheetTree earlier,
            const std::vector<int>& earlierSlots, const std::vector<int>* edited = nullptr);

  const QList<MapNode>& nodes() const { return nodes_; }
  int rootIndex() const { return rootIndex_; }
  int indexOf(const QString& id) const { return indexById_.value(id, -1); }
  // Whether no two nodes of the list share an id (then `indexOf` finds each node).
  bool idsAreDistinct() const { return indexById_.size() == nodes_.size(); }
  // The index of the node's parent, or -1 when it has none in the list. The root has none: a
  // parent id on the root could only point into its own subtree.
  int parentIndex(int index) const;

  // Calls `visit` for each ancestor, nearest first, until it returns false.
  void forEachAncestor(int index, const std::function<bool(int)>& visit) const;
  // By index, whether any ancestor is a floating node; one pass over the list whatever its depth.
  // With `only`, for those nodes alone (the others read false): only they and their ancestors
  // are read.
  std::vector<bool> floatingAncestorFlags(const std::vector<int>* only = nullptr) const;
  // Whether `id` is `ancestorId` or names a node that lies below it.
  bool isWithin(const QString& id, const QString& ancestorId) const;

  // How many nodes stand on a cycle of the stored parent ids, the root's own parent id included;
  // counted once per tree and the trees that take its lookups over.
  qsizetype countNodesOnParentCycles() const;

 private:
  int storedParentIndex(int index) const { return (*storedParents_)[size_t(index)]; }
  void build(const QString& rootId);
  bool takeOver(SheetTree& earlier, const std::vector<int>& earlierSlots, const QString& rootId,
                const std::vector<int>* edited);
  qsizetype countCycles() const;

  const QList<MapNode>& nodes_;
  QHash<QString, int> indexById_;
  // Per node, the index of the node its parent id names (-1: none in the list), looked up once:
  // a layout walks the parents several times. Shared by the trees that take the lookups over.
  std::shared_ptr<const std::vector<int>> storedParents_;
  int rootIndex_ = -1;
  std::shared_ptr<std::optional<qsizetype>> cycleCount_ = std::make_shared<std::optional<qsizetype>>();
};

} // namespace corvane
