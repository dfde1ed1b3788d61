/*
 * Runs the analysis over the shop repository and compares what ends up on the map, in the journal
 * and in the event stream with exact expected values. The responder holds a table of turns by node
 * key, so it must be filled before an engine starts. The first test follows one run that is cut by
 * the child cap. The second makes a run, keeps its journal snapshot, edits the map and checks out
 * another commit, then hands the snapshot to a second engine to see which keys are asked again.
 * The responder's list of asked keys grows across both runs.
 */
#include "shop_run_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

using testing::ResponderTurn;

// A run made the way the actions make one, over the shop in git; only the model is scripted.
using RunEndToEndTest = ShopRunFixture;

TEST_F(RunEndToEndTest, TheModelsAnswersBecomeTwoLevelsOfTheMapUnderTheCap) {
  responder.answerByKey(shopRunAnswers());
  const std::unique_ptr<AnalysisRunEngine> engine = engineOf(limitsOf(3, 10));
  const RunOutcome outcome = awaitTask(engine->start());

  EXPECT_EQ(outcome.state, AnalysisRunState::finished);
  // Finished and complete are separate: the run got to its end, but the cap of 10 cut two of the
  // root's children.
  EXPECT_FALSE(outcome.complete);
  QStringList expected{"digest", "root"};
  for (int i = 1; i <= 10; ++i) expected << "layer.l" + QString::number(i);
  expected << "module.m1" << "module.m2";
  // The order is level by level: the digest, the root, ten layers, then the two modules.
  // component.c1 sits at level 3, so it is put on the map by module.m1 but never asked itself.
  EXPECT_EQ(responder.keysAsked(), expected) << "levels 1 and 2 are asked in order, level 3 never";

  const MapDocument shown = documents.document("c");
  QHash<QString, QString> keyOfId;
  QHash<QString, MapNode> byKey;
  for (const MapNode& node : shown.nodes)
    if (const auto key = analysisKeyOf(node)) {
      keyOfId.insert(node.id, *key);
      byKey.insert(*key, node);
    }
  // The root, 10 layers, 2 modules and 1 component make 14 nodes.
  EXPECT_EQ(byKey.size(), 1 + 10 + 2 + 1);
  EXPECT_FALSE(byKey.contains("layer.l11"));
  EXPECT_EQ(byKey.value("root").attributeValue(analysis_attribute::truncated), "2");
  EXPECT_EQ(keyOfId.value(*byKey.value("module.m2").parentId), "layer.l1");
  EXPECT_EQ(keyOfId.value(*byKey.value("component.c1").parentId), "module.m1");
  EXPECT_EQ(byKey.value("layer.l3").text, "T3");
  EXPECT_EQ(journal.runById("run-1")->state, AnalysisRunState::finished);
  EXPECT_EQ(journal.runById("run-1")->digest, "A small shop.");

  // Only a module has a role of its own on the map.
  const QString kept = " Evidence=[\"src/cart.ts\"] Key=%1%2 RunAt=" + kRunAt + " RunId=run-1";
  // One line per node: title, parent key, then the attributes. For module.m2 that is "T2 <
  // layer.l1", its evidence, Key=module.m2, Role=service, and the run's time and id. The root's
  // line differs, since it cites no file and carries the count of cut children instead.
  QMap<QString, QString> expectedShape;
  expectedShape.insert("root", "shop — Architecture < none Key=root Truncated=2");
  for (int i = 1; i <= 10; ++i)
    expectedShape.insert("layer.l" + QString::number(i), "T" + QString::number(i) + " < root" + kept.arg("layer.l" + QString::number(i), ""));
  for (int i = 1; i <= 2; ++i)
    expectedShape.insert("module.m" + QString::number(i), "T" + QString::number(i) + " < layer.l1" + kept.arg("module.m" + QString::number(i), " Role=service"));
  expectedShape.insert("component.c1", "T1 < module.m1" + kept.arg("component.c1", ""));
  EXPECT_EQ(analysedShapeOf(shown.nodes), expectedShape);

  // The hash holds the first 8 hex digits of the SHA-1 of each field the analysis wrote (title,
  // detail, note, parent key), which tells a later run what the user has changed since. The
  // detail the model left empty holds the evidence line.
  const QHash<QString, QString> titleHash{{"T1", "e2398779"}, {"T2", "f8cf5510"}, {"T3", "101beb6f"}, {"T4", "0a80409a"},
                                          {"T5", "a39d900d"}, {"T6", "ee77495c"}, {"T7", "98b8503f"}, {"T8", "f4e82d58"},
                                          {"T9", "d9e9a583"}, {"T10", "66c4ace7"}};
  // Keyed by the parent's key, so these three entries are enough: no other node has children.
  const QHash<QString, QString> parentHash{{"root", "dc76e9f0"}, {"layer.l1", "4c15cf2f"}, {"module.m1", "75f70892"}};
  QMap<QString, QString> hashes;
  QMap<QString, QString> expectedHashes;
  for (const auto& [key, node] : byKey.asKeyValueRange()) {
    hashes.insert(key, node.attributeValue(analysis_attribute::hash).value_or("none"));
    const QString parent = node.parentId ? keyOfId.value(*node.parentId) : QString();
    // For module.m2 under layer.l1 this gives t:f8cf5510;d:9da1d07c;n:da39a3ee;p:4c15cf2f. Titles
    // repeat between levels, so layer.l1 and module.m1 share the title part and differ in the
    // parent part. The root has no parent and is expected to carry no hash.
    expectedHashes.insert(key, parent.isEmpty() ? "none" : "t:" + titleHash[node.text] + ";d:9da1d07c;n:da39a3ee;p:" + parentHash[parent]);
  }
  EXPECT_EQ(hashes, expectedHashes);

  using K = RunEvent::Kind;
  QList<K> expectedEvents{K::runStarted, K::digestStarted, K::digestDone};
  // Thirteen pairs: the root, ten layers and two modules. The component is not asked and so raises
  // no event.
  for (int i = 0; i < 13; ++i) expectedEvents << K::nodeStarted << K::nodeDone;
  expectedEvents << K::runEnded;
  EXPECT_EQ(events, expectedEvents);
  QStringList kinds;
  for (const AnalysisRunEvent& event : journal.eventsOf("run-1")) kinds << event.kind;
  // The root's children, the root's truncated mark, then the children of layer.l1 and of
  // module.m1. Nodes that turned out to be leaves add no journal event.
  EXPECT_EQ(kinds, (QStringList{"nodesAdded", "marked", "nodesAdded", "nodesAdded"}));
  QStringList rowKeys;
  // Named: a loop over a member of the temporary the read returns would outlive it.
  const std::optional<AnalysisRunSnapshot> run = journal.readRun("run-1");
  ASSERT_TRUE(run);
  for (const AnalysisRunNode& node : run->nodes) rowKeys << node.key;
  // The digest is asked like a node but has no row, so it is dropped from the front. The component
  // has a row although it was never asked.
  EXPECT_EQ(rowKeys, QStringList(expected.mid(1)) << "component.c1") << "run rows in position order";
}

// pay.ts changes between the two runs. module.m2 cites it, and layer.l1 is the parent whose stamps
// include it, so these two are asked again; the root, the other layers and module.m1 are reused.
TEST_F(RunEndToEndTest, AnalysedAgainAfterACheckoutAsksOnlyWhatTheChangedFileReaches) {
  QHash<QString, QList<ResponderTurn>> table;
  table["digest"] = {ResponderTurn::call("code_read_file", {{"path", "README.md"}}), ResponderTurn::text("A small shop.")};
  table["root"] = readAndAdd({{"layer.l1", "src/cart.ts"}, {"layer.l2", "src/api.ts"}, {"layer.l3", "src/stock.ts"}});
  table["layer.l1"] = readAndAdd({{"module.m1", "src/cart.ts"}, {"module.m2", "src/pay.ts"}});
  table["layer.l2"] = {leaf()};
  table["layer.l3"] = {leaf()};
  table["module.m1"] = readAndAdd({{"component.c1", "src/cart.ts"}});
  table["module.m2"] = {leaf()};
  responder.answerByKey(table);
  const RunOutcome first = awaitTask(engineOf(limitsOf(3, 10))->start());
  ASSERT_EQ(first.state, AnalysisRunState::finished);
  // Three layers and two modules stay under the cap of 10, so nothing is cut and this run is
  // complete.
  ASSERT_TRUE(first.complete);
  // Read before the second run starts: it is both the basis handed to that run and the record its
  // stamps are compared with at the end.
  std::optional<AnalysisRunSnapshot> earlier = journal.readRun("run-1");
  ASSERT_TRUE(earlier);
  QHash<QString, AnalysisRunNode> stored;
  for (const AnalysisRunNode& node : earlier->nodes) stored.insert(node.key, node);
  EXPECT_EQ(stored.value("layer.l1").evidenceStamps.keys(), QStringList({"src/cart.ts", "src/pay.ts"}))
      << "a node's stamps cover the files its children cite";
  EXPECT_EQ(stored.value("module.m2").evidenceStamps.value("src/pay.ts").size, 22);

  // Meanwhile the user retitles a module and drags a layer under the layer above the changed file.
  QHash<QString, MapNode> byKey = shownByKey();
  // Both edits go straight to the tables and leave the analysis keys alone, so the next run can
  // still match the nodes by key.
  db().execute("UPDATE nodes SET node_text = 'Totals (mine)' WHERE id = ?", {byKey.value("module.m1").id});
  db().execute("UPDATE nodes SET parent_id = ? WHERE id = ?", {byKey.value("layer.l1").id, byKey.value("layer.l3").id});
  fixture.checkout(commits.payResized);

  responder.answerByKey(table);  // each key's turns from the first again
  // The responder keeps counting over both runs; the second run's questions begin at this index.
  const qsizetype askedBefore = responder.keysAsked().size();
  const RunOutcome again = awaitTask(
      engineOf(limitsOf(3, 10), "run-2", QDateTime::fromString("2027-01-02T00:00:00.000Z", Qt::ISODateWithMs), {*earlier})->start());
  EXPECT_EQ(again.state, AnalysisRunState::finished);
  EXPECT_EQ(responder.keysAsked().mid(askedBefore), QStringList({"digest", "layer.l1", "module.m2"}))
      << "only the node citing the file and the parent whose stamps cover it";
  // Four reused and two asked make six; the seventh node, component.c1, is at the last level and
  // is neither. layer.l3 keeps its place before the modules although it now hangs under layer.l1.
  EXPECT_EQ(again.reusedKeys, QStringList({"root", "layer.l2", "layer.l3", "module.m1"}));

  byKey = shownByKey();
  EXPECT_EQ(byKey.size(), 7) << "each key once";
  EXPECT_EQ(byKey.value("module.m1").text, "Totals (mine)");
  EXPECT_EQ(keyOfParent(byKey, "layer.l3"), "layer.l1") << "the dragged node stays where the user put it";
  for (const MapNode& node : byKey) EXPECT_FALSE(node.attributeValue(analysis_attribute::stale)) << node.text.toStdString();
  // The root was reused without a request, yet it carries the new run's id and time.
  EXPECT_EQ(byKey.value("root").attributeValue(analysis_attribute::runId), "run-2");
  EXPECT_EQ(byKey.value("root").attributeValue(analysis_attribute::runAt), "2027-01-02T00:00:00.000Z");
  const QList<AnalysisRunEvent> journalled = journal.eventsOf("run-2");
  ASSERT_FALSE(journalled.isEmpty());
  EXPECT_EQ(journalled.first().kind, "reanalysis");
  // The first journal event names the run whose results were built on.
  EXPECT_EQ(journalled.first().payload.dump(), R"({"basedOn":["run-1"],"everything":false})");
  const std::optional<AnalysisRunSnapshot> run = journal.readRun("run-2");
  ASSERT_TRUE(run);
  QHash<QString, AnalysisRunNode> rows;
  for (const AnalysisRunNode& node : run->nodes) rows.insert(node.key, node);
  EXPECT_EQ(rows.value("module.m2").evidenceStamps.value("src/pay.ts").size, 47) << "stamped again as it is now";
  EXPECT_EQ(rows.value("root").evidenceStamps, stored.value("root").evidenceStamps) << "a reused node keeps its stamps";
}

} // namespace
} // namespace corvane::test
