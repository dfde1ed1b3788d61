/*
 * Matches a stored run with its sheet as it is now, so that the run can be carried on.
 * buildResumePlan reads the run, finds its map and sheet, picks a map node for each analysis key
 * and finally looks for unrecorded nodes. The plan's methods derive the open and deleted keys from
 * that data on each call, and forEngine reduces it to what the engine takes.
 */
#include "analysis/runs/resume/resume_plan.h"

#include "analysis/engine/run/run_request.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/resume/unrecorded_nodes.h"
#include "storage/store/app_database.h"
#include "view/canvas/analysis_marks.h"

namespace corvane {

namespace {

// The first node of each analysis key on the sheet, in document order, unless a later node of the
// key was written by this run: two nodes of one key are a copy the user made, or an earlier run's.
QHash<QString, QString> sheetNodeIdsByKey(const QList<MapNode>& sheetNodes, const QString& runId) {
  // If A comes from an earlier run and B from this one, both with the same key, B wins in either
  // order; among several nodes of this run the last wins.
  QHash<QString, QString> byKey;
  for (const MapNode& node : sheetNodes) {
    const std::optional<QString> key = analysisKeyOf(node);
    if (!key) continue;
    const auto found = byKey.find(*key);
    if (found == byKey.end())
      byKey.insert(*key, node.id);
    else if (node.attributeValue(analysis_attribute::runId) == runId)
      *found = node.id;
  }
  return byKey;
}

// The result points into the given list and is valid only while that list lives unchanged.
const MapNode* nodeWithId(const QList<MapNode>& nodes, const QString& id) {
  for (const MapNode& node : nodes)
    if (node.id == id) return &node;
  return nullptr;
}

} // namespace

const AnalysisRunNode* RunResumePlan::rootRunNode() const {
  for (const AnalysisRunNode& node : snapshot.nodes)
    if (!node.parentKey) return &node;
  return nullptr;
}

QStringList RunResumePlan::openKeys() const {
  QStringList keys;
  for (const AnalysisRunNode& node : snapshot.nodes)
    if (countsAsOpenNode(snapshot.run, node)) keys << node.key;
  return keys;
}

QStringList RunResumePlan::deletedPendingKeys() const {
  return openNodesGoneFromMap(snapshot.run, snapshot.nodes, nodeIdsByKey, sheetNodeIds);
}

// Relies on each deleted key being an open key too: 5 open and 2 deleted leave 3.
int RunResumePlan::pendingCount() const { return int(openKeys().size() - deletedPendingKeys().size()); }

ResumePlan RunResumePlan::forEngine() const {
  ResumePlan plan;
  plan.runAt = runAt.value_or(analysisTimestamp(snapshot.run.startedAt));
  plan.nodeIdsByKey = nodeIdsByKey;
  const QStringList deleted = deletedPendingKeys();
  const QSet<QString> gone(deleted.cbegin(), deleted.cend());
  // Walking the open keys, not the set, keeps them in run order.
  for (const QString& key : openKeys())
    if (!gone.contains(key)) plan.incompleteKeys << key;
  plan.nodeCount = int(snapshot.nodes.size());
  return plan;
}

std::optional<RunResumePlan> buildResumePlan(AppDatabase& database, const QString& runId) {
  AnalysisJournal journal(database);
  std::optional<AnalysisRunSnapshot> snapshot = journal.readRun(runId);
  if (!snapshot) return std::nullopt;
  RunResumePlan plan;
  plan.snapshot = std::move(*snapshot);
  const AnalysisRun& run = plan.snapshot.run;
  if (const auto event = journal.lastEventOfKinds(runId, {run_event_kind::reanalysis}))
    plan.reanalysis = RunChangeSummary::fromEvents({*event}).reanalysis;

  std::optional<MapDocument> document;
  plan.mapExists = database.getMapRow(run.mapId).has_value();
  if (plan.mapExists) document = database.loadMapDocument(run.mapId);
  const MapSheet* sheet = nullptr;
  if (document && run.sheetId)
    for (const MapSheet& candidate : document->sheets)
      if (candidate.id == *run.sheetId) sheet = &candidate;
  // A run without a sheet id counts as one whose sheet is gone. The pointer refers into document,
  // which must stay unchanged until its last use below.
  plan.sheetExists = sheet != nullptr;

  QList<MapNode> sheetNodes;
  if (sheet) {
    sheetNodes = document->nodesOnSheet(sheet->id);
    plan.sheetRootNodeId = sheet->rootNodeId;
    for (const MapNode& node : sheetNodes) plan.sheetNodeIds.insert(node.id);
    // Without a root node the run-at text stays none, and forEngine uses the run's start time.
    if (const MapNode* root = nodeWithId(sheetNodes, sheet->rootNodeId))
      plan.runAt = root->attributeValue(analysis_attribute::runAt);
  }

  const QHash<QString, QString> sheetKeys = sheetNodeIdsByKey(sheetNodes, runId);
  for (const AnalysisRunNode& node : plan.snapshot.nodes) {
    // The sheet's root stands for the run's root whatever was recorded. Other nodes take their
    // recorded map node if it is still on the sheet, then a sheet node of the same key. Failing
    // both, the recorded id is kept although it is not on the sheet, so the key still names the
    // node that went.
    std::optional<QString> id;
    if (!node.parentKey && sheet)
      id = sheet->rootNodeId;
    else if (node.mapNodeId && plan.sheetNodeIds.contains(*node.mapNodeId))
      id = node.mapNodeId;
    else if (const auto onSheet = sheetKeys.constFind(node.key); onSheet != sheetKeys.constEnd())
      id = *onSheet;
    else
      id = node.mapNodeId;
    // A key with neither a recorded nor a found node stays out of the hash.
    if (id) plan.nodeIdsByKey.insert(node.key, *id);
  }

  if (sheet)
    plan.unrecordedNodes = unrecordedRemovableNodes(database, journal, *document, sheet->id, sheet->rootNodeId, plan.snapshot);
  return plan;
}

} // namespace corvane
