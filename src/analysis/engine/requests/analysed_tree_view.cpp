/*
 * Copies a tree's entries into a view with an order list and a hash by key, then filters that view
 * for one target's earlier children.
 */
#include "analysis/engine/requests/analysed_tree_view.h"

namespace corvane {

AnalysedTreeView analysedTreeViewOf(const AnalysedTreeSource* tree, const ExpansionTarget& target) {
  AnalysedTreeView view{target.key, QStringLiteral("root"), {}, {}};
  if (!tree) return view;
  view.rootKey = tree->rootKey();
  for (const AnalysedTreeEntry& entry : tree->entries()) {
    // The first entry of a repeated key wins, which keeps each key once in the order and in the
    // hash.
    if (entry.key.isEmpty() || entry.stale || view.nodes.contains(entry.key)) continue;
    // The evidence travels in its own field, so "Stores maps. Evidence: a.cpp" keeps only "Stores
    // maps." as its detail.
    const qsizetype evidenceAt = entry.detailText.indexOf(QStringLiteral("Evidence: "));
    const QString detail = (evidenceAt < 0 ? entry.detailText : entry.detailText.left(evidenceAt)).trimmed();
    view.order << entry.key;
    view.nodes.insert(entry.key, AnalysedNode{entry.key, entry.parentKey, entry.nodeId, entry.title, detail, entry.evidence, entry.hasRunId});
  }
  return view;
}

std::vector<AnalysedNode> childrenFromRun(const AnalysedTreeView& view, const ExpansionTarget& target) {
  std::vector<AnalysedNode> children;
  for (const QString& key : view.order) {
    const AnalysedNode& node = view.nodes[key];
    if (node.parentKey == target.key && node.fromRun) children.push_back(node);
  }
  return children;
}

} // namespace corvane
