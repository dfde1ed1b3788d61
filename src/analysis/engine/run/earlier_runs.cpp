/*
 * Decides whether a node's answer from an earlier run can stand in for a new request. The
 * constructor indexes the earlier runs by node key, and the lookup then checks the map, the
 * earlier status and the file stamps in turn, giving up at the first that does not fit. What
 * passes is returned as a leaf reason or as the children to add again.
 */
#include "analysis/engine/run/earlier_runs.h"

#include "view/canvas/analysis_marks.h"

#include <QSet>

namespace corvane {

namespace {

bool isSettled(AnalysisNodeStatus status) {
  return status != AnalysisNodeStatus::pending && status != AnalysisNodeStatus::beyondDepth;
}

const MapNode* mapNodeOf(const MapDocument& document, const QString& id) {
  for (const MapNode& node : document.nodes)
    if (node.id == id) return &node;
  return nullptr;
}

} // namespace

EarlierRuns::EarlierRuns(const QList<AnalysisRunSnapshot>& runs) {
  for (const AnalysisRunSnapshot& run : runs) {
    runIds_.append(run.run.id);
    // Built anew for each run, so a settled node is stored with the children of its own run and
    // not with those of another.
    QHash<QString, QList<AnalysisRunNode>> childrenOf;
    for (const AnalysisRunNode& node : run.nodes)
      if (node.parentKey) childrenOf[*node.parentKey].append(node);
    // The first run wins. If a key is pending in the first run and expanded in the second, the
    // second is stored; if both expanded it, the first stays.
    for (const AnalysisRunNode& node : run.nodes)
      if (isSettled(node.status) && !settled_.contains(node.key)) settled_.insert(node.key, {node, childrenOf.value(node.key)});
  }
}

const EarlierRuns::Settled* EarlierRuns::settled(const QString& key) const {
  const auto it = settled_.constFind(key);
  return it == settled_.cend() ? nullptr : &it.value();
}

std::optional<FoundReuse> findReuse(const QString& key, const MapDocument& document, const AnalysedTree& tree,
                                    const EarlierRuns& earlier, const EvidenceStamper& stamper) {
  const IndexedNode* onMap = tree.nodeForKey(key);
  if (!onMap) return std::nullopt;
  const MapNode* node = mapNodeOf(document, onMap->id);
  if (!node || node->attributeValue(analysis_attribute::incomplete) || node->attributeValue(analysis_attribute::truncated))
    return std::nullopt;
  const EarlierRuns::Settled* settled = earlier.settled(key);
  if (!settled) return std::nullopt;
  const AnalysisRunNode& was = settled->node;
  const bool leaf = was.status == AnalysisNodeStatus::leaf;
  // Settled also covers failed and incomplete nodes, which hold no answer to take over, so the
  // status is narrowed here to leaf or expanded.
  if ((!leaf && was.status != AnalysisNodeStatus::expanded) || was.droppedChildren > 0) return std::nullopt;
  // The children's files count too: a file cited only by a child must have a stamp stored on this
  // node, or the reuse is refused.
  QStringList cited = was.evidence;
  for (const AnalysisRunNode& child : settled->children) cited += child.evidence;
  if (!stamper.unchanged(was.evidenceStamps, cited)) return std::nullopt;

  FoundReuse found;
  found.match.stamps = was.evidenceStamps;
  if (leaf) {
    found.match.leafReason = was.leafReason;
    return found;
  }
  QSet<QString> added;
  // The first proposal for a key wins, so the order of the two loops below matters: the earlier
  // run's record carries a detail text, while a child read from the map gets an empty one.
  const auto readd = [&](const IndexedNode& child, ProposedChild proposal) {
    if (child.stale || added.contains(proposal.key)) return;
    added.insert(proposal.key);
    found.childNodeIds.append({proposal.key, child.id});
    found.match.children.push_back(std::move(proposal));
  };
  for (const AnalysisRunNode& child : settled->children)
    if (const IndexedNode* childOnMap = tree.nodeForKey(child.key))
      readd(*childOnMap, {child.key, child.kind, child.title, child.detail, child.evidence});
  for (const IndexedNode* child : tree.keyedChildren(onMap->id))
    readd(*child, {*child->key, child->role.value_or(QString()), child->title, QString(), child->evidence});
  return found;
}

} // namespace corvane
