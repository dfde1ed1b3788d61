/*
 * Indexes the nodes of one sheet so that the merge can look them up by id, key and parent.
 * buildAnalysedTree fills the whole index in one go, and the const methods then only read it. It
 * first links parents and children for the sheet's nodes, then measures depths, then reads the
 * analysis attributes and splits the nodes into keyed and keyless ones. Node lookups return
 * pointers into the tree's own storage, so they must not outlive it. Walks up and down the sheet
 * guard against parent loops.
 */
#include "analysis/engine/merge/analysed_tree.h"

#include "analysis/engine/hashes/analysis_hash.h"
#include "view/canvas/analysis_marks.h"
#include "view/canvas/node_appearance.h"

#include <QSet>

#include <algorithm>

namespace corvane {

namespace {

// An attribute that is present but empty counts as absent, so an empty key never makes a node
// keyed.
std::optional<QString> nonEmptyAttribute(const MapNode& node, const QString& key) {
  std::optional<QString> value = node.attributeValue(key);
  if (!value || value->isEmpty()) return std::nullopt;
  return value;
}

// The id breaks ties between nodes created at the same moment, which keeps the order the same from
// one build to the next.
bool olderThan(const IndexedNode& a, const IndexedNode& b) {
  if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
  return a.id < b.id;
}

// A missing or unknown role is compared with the default style, so an unstyled node without a role
// also passes.
bool styleIsRoleLook(const MapNode& node, const std::optional<QString>& role) {
  const std::optional<AnalysisRoleStyle> look = role ? analysisRoleStyle(*role) : std::nullopt;
  return node.style == (look ? look->style : NodeStyle{});
}

// The number of steps from each node up to a node without parent. Each node is walked once: a
// walk stops at a node whose depth is known, at the top, or where its own path comes round.
QHash<QString, int> depthsOf(const QStringList& ids, const QHash<QString, std::optional<QString>>& parents) {
  QHash<QString, int> depths;
  depths.reserve(ids.size());
  QStringList path;
  QSet<QString> onPath;
  for (const QString& start : ids) {
    if (depths.contains(start)) continue;
    path.clear();
    onPath.clear();
    int base = 0;  // the depth of the node above the path's last one, plus one
    QString current = start;
    while (true) {
      path << current;
      onPath.insert(current);
      const std::optional<QString> parent = parents.value(current);
      if (!parent) break;
      // The parent was measured by an earlier walk, so this path hangs one step below it: a parent
      // at depth 3 makes the base 4.
      if (const auto known = depths.constFind(*parent); known != depths.cend()) {
        base = *known + 1;
        break;
      }
      // On a loop, the node where the path comes round is treated as a top and gets depth 0. For a
      // under b under a, starting at a, b gets 0 and a gets 1.
      if (onPath.contains(*parent)) break;
      current = *parent;
    }
    const qsizetype last = path.size() - 1;
    // The path runs from the start upwards, so depth falls along it. For c, b, a with a at the
    // top, last is 2 and base 0, giving c 2, b 1 and a 0.
    for (qsizetype i = 0; i <= last; ++i) depths.insert(path[i], base + int(last - i));
  }
  return depths;
}

// The marker can end a hash text to set formatted details apart; entries carry the text without
// it.
QString plainDetail(const QString& hashText) {
  static const QString marker = QStringLiteral(" \u0001formatted");
  return hashText.endsWith(marker) ? hashText.chopped(marker.size()) : hashText;
}

} // namespace

// Only keyed nodes are in byId_, so a null answer can also mean a node that is on the sheet but
// has no key.
const IndexedNode* AnalysedTree::node(const QString& nodeId) const {
  const auto found = byId_.constFind(nodeId);
  return found == byId_.cend() ? nullptr : &*found;
}

const IndexedNode* AnalysedTree::nodeForKey(const QString& key, const std::optional<QString>& preferredParent) const {
  const auto found = byKey_.constFind(key);
  if (found == byKey_.cend() || found->isEmpty()) return nullptr;
  // Duplicates of a key can exist, for example after a node is copied. The one under the preferred
  // parent wins even if it is younger.
  if (preferredParent) {
    for (const QString& id : *found) {
      const IndexedNode* candidate = node(id);
      if (candidate->parentId == preferredParent) return candidate;
    }
  }
  return node(found->first());
}

QList<const IndexedNode*> AnalysedTree::nodesWithKey(const QString& key) const {
  QList<const IndexedNode*> nodes;
  for (const QString& id : byKey_.value(key)) nodes << node(id);
  return nodes;
}

QList<const IndexedNode*> AnalysedTree::keyedChildren(const QString& nodeId) const {
  QList<const IndexedNode*> nodes;
  for (const QString& id : children_.value(nodeId))
    if (const IndexedNode* child = node(id)) nodes << child;
  // children_ is in document order, so the oldest-first order has to be made here.
  std::sort(nodes.begin(), nodes.end(), [](const IndexedNode* a, const IndexedNode* b) { return olderThan(*a, *b); });
  return nodes;
}

QList<const IndexedNode*> AnalysedTree::keylessChildren(const QString& parentId) const {
  QList<const IndexedNode*> nodes;
  const auto found = keyless_.constFind(parentId);
  if (found == keyless_.cend()) return nodes;
  // The pointers refer to the elements stored in keyless_, not to copies.
  for (const IndexedNode& child : *found) nodes << &child;
  return nodes;
}

QStringList AnalysedTree::descendants(const QString& nodeId) const {
  QStringList found;
  // The start counts as seen, so a loop leading back to it does not list it among its own
  // descendants.
  QSet<QString> seen{nodeId};
  QStringList stack;
  const QStringList top = children_.value(nodeId);
  // Children are pushed last to first because the stack gives back the latest one. With children A
  // and B, and A1 under A, the result is A, A1, B.
  for (auto it = top.crbegin(); it != top.crend(); ++it) stack << *it;
  while (!stack.isEmpty()) {
    const QString id = stack.takeLast();
    if (seen.contains(id)) continue;
    seen.insert(id);
    found << id;
    const QStringList below = children_.value(id);
    for (auto it = below.crbegin(); it != below.crend(); ++it) stack << *it;
  }
  return found;
}

// The fixed word stands in when the lens root is not on the sheet or carries no key.
QString AnalysedTree::rootKey() const {
  const IndexedNode* root = node(rootNodeId_);
  return root && root->key ? *root->key : QStringLiteral("root");
}

std::vector<AnalysedTreeEntry> AnalysedTree::entries() const {
  std::vector<AnalysedTreeEntry> entries;
  entries.reserve(size_t(byId_.size()));
  QSet<QString> seen;
  QStringList order;
  for (const QString& top : topIds_) {
    if (seen.contains(top)) continue;
    seen.insert(top);
    order << top;
    const QStringList below = descendants(top);
    order << below;
    for (const QString& id : below) seen.insert(id);
  }
  // Nodes on a parent loop hang under no top; they still belong to the tree.
  for (const QString& id : ids_)
    if (!seen.contains(id)) order << id;
  for (const QString& id : order) {
    const IndexedNode* indexed = node(id);
    // The order covers the whole sheet, including nodes the user made; those without a key drop
    // out here, which is why the key can be read unchecked below.
    if (!indexed) continue;
    entries.push_back({.key = *indexed->key,
                       .parentKey = indexed->parentKey.value_or(QString()),
                       .nodeId = indexed->id,
                       .title = indexed->title,
                       .detailText = plainDetail(indexed->detailText),
                       .evidence = indexed->evidence,
                       .hasRunId = indexed->runId.has_value(),
                       .stale = indexed->stale.has_value()});
  }
  return entries;
}

AnalysedTree buildAnalysedTree(const QList<MapNode>& nodes, const LensInfo& lens, const QString& rootNodeId,
                               const QString& sheetId) {
  AnalysedTree tree;
  tree.rootNodeId_ = rootNodeId;
  tree.sheetId_ = sheetId;
  QHash<QString, const MapNode*> onSheet;
  QStringList ids;
  for (const MapNode& node : nodes) {
    // When an id occurs twice, the first node wins. The stored pointers refer into the caller's
    // list and are used only during the build.
    if (node.sheetId != sheetId || onSheet.contains(node.id)) continue;
    onSheet.insert(node.id, &node);
    ids << node.id;
  }
  tree.parents_.reserve(ids.size());
  // This needs a second pass: a parent may come later in the list than its child, so the sheet's
  // ids must be complete before a parent can be judged absent.
  for (const QString& id : ids) {
    const MapNode& node = *onSheet.value(id);
    std::optional<QString> parent = node.parentId;
    // A child whose parent lies off the sheet becomes a top, which also gives it depth 0.
    if (parent && !onSheet.contains(*parent)) parent.reset();
    tree.parents_.insert(id, parent);
    if (parent)
      tree.children_[*parent] << id;
    else
      tree.topIds_ << id;
  }
  const QHash<QString, int> depths = depthsOf(ids, tree.parents_);
  tree.ids_ = ids;

  for (const QString& id : ids) {
    const MapNode& node = *onSheet.value(id);
    const std::optional<QString> key = nonEmptyAttribute(node, analysis_attribute::key);
    const std::optional<QString> runId = nonEmptyAttribute(node, analysis_attribute::runId);
    // Nodes with neither key nor run id stay in the parent and child links but are not indexed.
    if (!key && !runId) continue;
    IndexedNode indexed;
    indexed.id = id;
    indexed.key = key;
    indexed.parentId = tree.parents_.value(id);
    if (indexed.parentId) indexed.parentKey = nonEmptyAttribute(*onSheet.value(*indexed.parentId), analysis_attribute::key);
    indexed.depth = depths.value(id);
    // The depth counts every step on the sheet, including steps through nodes without a key.
    if (indexed.depth < lens.levelKinds.size()) indexed.levelKind = lens.levelKinds[indexed.depth];
    indexed.title = node.text;
    indexed.detailText = detailHashText(node.detailHtml.value_or(QString()));
    indexed.noteText = detailHashText(node.noteHtml.value_or(QString()));
    indexed.evidence = evidenceOf(node);
    indexed.rawEvidence = nonEmptyAttribute(node, analysis_attribute::evidence);
    indexed.role = nonEmptyAttribute(node, analysis_attribute::role);
    indexed.runId = runId;
    indexed.runAt = nonEmptyAttribute(node, analysis_attribute::runAt);
    indexed.stale = nonEmptyAttribute(node, analysis_attribute::stale);
    // The raw text is kept beside the parsed hashes so the merge can tell whether its newly
    // formatted hash differs from what is stored.
    indexed.rawHash = node.attributeValue(analysis_attribute::hash).value_or(QString());
    indexed.hashes = FieldHashes::parse(indexed.rawHash);
    indexed.styleIsRoleLook = styleIsRoleLook(node, indexed.role);
    indexed.createdAt = node.createdAt;
    // A node with only a run id is filed under its parent, where the merge may adopt it; without a
    // parent it is left out.
    if (key) {
      tree.byId_.insert(id, std::move(indexed));
    } else if (indexed.parentId) {
      tree.keyless_[*indexed.parentId] << std::move(indexed);
    }
  }
  // The hash is walked in no fixed order, so the lists must be sorted afterwards; nodeForKey
  // relies on the first being the oldest.
  for (const IndexedNode& indexed : std::as_const(tree.byId_)) tree.byKey_[*indexed.key] << indexed.id;
  for (QStringList& list : tree.byKey_) {
    std::sort(list.begin(), list.end(),
              [&tree](const QString& a, const QString& b) { return olderThan(*tree.node(a), *tree.node(b)); });
  }
  for (QList<IndexedNode>& list : tree.keyless_) std::sort(list.begin(), list.end(), olderThan);
  return tree;
}

QList<const IndexedNode*> analysedAncestors(const AnalysedTree& tree, const QString& nodeId) {
  QList<const IndexedNode*> ancestors;
  QSet<QString> seen{nodeId};
  std::optional<QString> current = tree.parentOf(nodeId);
  while (current && !seen.contains(*current)) {
    seen.insert(*current);
    // Nodes without a key are passed through but not listed, so a user's node in the middle does
    // not end the walk.
    if (const IndexedNode* keyed = tree.node(*current)) ancestors << keyed;
    current = tree.parentOf(*current);
  }
  // The walk goes upwards, while callers expect the top first.
  std::reverse(ancestors.begin(), ancestors.end());
  return ancestors;
}

} // namespace corvane
