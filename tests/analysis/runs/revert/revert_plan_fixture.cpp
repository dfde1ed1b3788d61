/*
 * Sets up one analysed map twice over, as node rows in the store and as a run with its events in
 * the journal, so that a plan is built from what both say. The constructor creates the run first,
 * because every later batch is filed under its id. Each batch then passes through writeAdded,
 * which has writeUnrecorded store the rows and afterwards appends the event naming them.
 */
#include "revert_plan_fixture.h"

#include "analysis/runs/revert/revert_plan.h"
#include "journal_fixture.h"
#include "merge_nodes.h"
#include "model/commands/add_relation_command.h"

namespace corvane::test {

namespace {

// Key, title and map node id come from the node; the parent key and level are fixed, so x1 under x
// is also filed under root at level 1.
AnalysisRunNode runNodeOf(const MapNode& node) {
  AnalysisRunNode runNode;
  runNode.key = node.attributeValue(analysis_attribute::key).value_or(QString());
  runNode.parentKey = QStringLiteral("root");
  runNode.kind = QStringLiteral("component");
  runNode.title = node.text;
  runNode.level = 1;
  runNode.mapNodeId = node.id;
  return runNode;
}

} // namespace

RevertPlanFixture::RevertPlanFixture() {
  AnalysisRun run = JournalFixture::runOf(kRun, kRunStartMs, QStringLiteral("s"));
  run.mapId = QStringLiteral("m");
  run.rootPath = QStringLiteral("/projects/shop/");
  AnalysisRunNode root = JournalFixture::rootNode();
  root.mapNodeId = QStringLiteral("r");
  journal.createRun(run, root);

  writeAdded("b", "b", {analysed("x", "b", "x")});
  writeAdded("x", "x", {analysed("x1", "x", "x/1"), analysed("x2", "x", "x/2")}, {"rx"});
  writeAdded("a1", "a1", {analysed("y", "a1", "y")});
  // The event for x1 and x2 already names rx as the run's. Executing the command directly keeps it
  // off the history, where the user's edits go.
  AddRelationCommand(store, relation("rx", "x", "x1")).execute();
}

MapNode RevertPlanFixture::analysed(const QString& id, const QString& parentId, const QString& key, bool hashed,
                                    qint64 createdSecond) {
  MapNode made = node(id, parentId, 0, 0);
  made.text = QStringLiteral("Title of ") + key;
  made.attributes = {{analysis_attribute::key, key}, {analysis_attribute::runId, kRun}};
  if (hashed) made.attributes.append({analysis_attribute::hash, writtenHash(made.text, QString(), parentId)});
  made.createdAt = at(createdSecond);
  made.modifiedAt = made.createdAt;
  return made;
}

void RevertPlanFixture::writeUnrecorded(const QList<MapNode>& nodes) {
  QList<schema::NodesCompanion> rows;
  QList<AnalysisRunNode> runNodes;
  for (const MapNode& made : nodes) {
    rows << made.toRow();
    runNodes << runNodeOf(made);
  }
  store.upsertNodes(rows);
  // The current row count is passed along, so a batch written when the table holds two rows passes
  // 2.
  journal.insertRunNodes(kRun, runNodes, qint64(count("analysis_run_nodes")));
}

void RevertPlanFixture::writeAdded(const QString& parentKey, const QString& parentId, const QList<MapNode>& nodes,
                                   const QStringList& edgeIds, bool stackOwned) {
  writeUnrecorded(nodes);
  QList<AddedNodeEntry> entries;
  for (const MapNode& made : nodes)
    entries.append({made.attributeValue(analysis_attribute::key).value_or(QString()), made.id,
                    made.attributeValue(analysis_attribute::hash)});
  appendEvents({nodesAddedEvent(parentKey, parentId, entries, {}, edgeIds, stackOwned)});
}

RevertPlan RevertPlanFixture::plan() {
  const std::optional<RevertPlan> made = buildRevertPlan(store, kRun);
  // An expectation does not stop the test, so a missing plan is reported here and an empty one
  // returned instead of reading an empty optional.
  EXPECT_TRUE(made.has_value());
  return made.value_or(RevertPlan{});
}

} // namespace corvane::test
