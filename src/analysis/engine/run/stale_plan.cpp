/*
 * Works out which stale marks to remove, set or hold back at the end of a run, and collects the
 * edits in the result instead of applying them. One pass over the analysed nodes, in key order,
 * unmarks those touched and gathers candidates; a second step measures how much of the sheet the
 * candidates would affect. Removals are recorded before either early return, so they stand even
 * when marking is skipped.
 */
#include "analysis/engine/run/stale_plan.h"

#include "view/canvas/analysis_marks.h"

#include <algorithm>

namespace corvane {

namespace {

// A guard below this many nodes would refuse to mark anything on a small sheet.
constexpr qsizetype kFewestWithheld = 6;

} // namespace

QString enumName(StaleSkip skip) {
  return skip == StaleSkip::runIncomplete ? QStringLiteral("runIncomplete") : QStringLiteral("tooMany");
}

StalePassResult computeStalePass(bool complete, const QSet<QString>& touchedKeys, const QSet<QString>& expandedKeys,
                                 const QString& markValue, const QString& runId, const AnalysedTree& tree) {
  std::vector<const IndexedNode*> analysed;
  for (const AnalysedTreeEntry& entry : tree.entries())
    if (const IndexedNode* node = tree.node(entry.nodeId)) analysed.push_back(node);
  std::stable_sort(analysed.begin(), analysed.end(),
                   [](const IndexedNode* a, const IndexedNode* b) { return *a->key < *b->key; });

  StalePassResult result;
  qsizetype older = 0;
  QStringList candidates;
  for (const IndexedNode* node : analysed) {
    const bool isRoot = node->id == tree.rootNodeId();
    // A node without a run id counts as older here, yet it cannot become a candidate below, where
    // a run id is required.
    const bool fromEarlierRun = node->runId.value_or(QString()) != runId || !node->runId;
    if (!isRoot && fromEarlierRun) ++older;
    if (touchedKeys.contains(*node->key)) {
      if (node->stale) {
        result.unmarked.append({*node->key, node->id});
        result.changes.append({node->id, {{analysis_attribute::stale, std::nullopt}}});
      }
      continue;
    }
    const bool underAskedParent = node->parentKey && expandedKeys.contains(*node->parentKey);
    if (complete && !isRoot && node->runId && *node->runId != runId && underAskedParent) {
      if (node->stale) result.stillStale.append(node->id);
      else candidates.append(node->id);
    }
  }

  if (!complete) {
    result.stillStale.clear();
    result.skipped = StaleSkip::runIncomplete;
    return result;
  }
  // A set, because one candidate may lie beneath another and its nodes would otherwise count
  // twice.
  QSet<QString> affected;
  for (const QString& id : candidates) {
    affected.insert(id);
    for (const QString& below : tree.descendants(id))
      if (tree.node(below)) affected.insert(below);
  }
  // With 12 older nodes, 6 affected ones give 12 > 12, which is false, so they are marked; with 11
  // older nodes the same 6 are withheld.
  if (affected.size() >= kFewestWithheld && affected.size() * 2 > older) {
    result.withheld = candidates;
    result.skipped = StaleSkip::tooMany;
    return result;
  }
  result.marked = candidates;
  for (const QString& id : candidates) result.changes.append({id, {{analysis_attribute::stale, markValue}}});
  return result;
}

} // namespace corvane
